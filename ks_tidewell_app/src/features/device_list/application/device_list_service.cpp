/*
 * Holds the user's target selection and, after every change, logs it and mirrors whether it is
 * empty into NoDevicesSelected. It also loads and stores the column choice through the repository
 * and passes the chosen fields to DeviceListColumns. storeColumns() awaits the write before
 * showing the columns, so the table changes only after a write that did not throw.
 * initFromPersistantStorage() starts the load detached and logs any failure as a warning.
 */
#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"

#include "ks_tidewell_app/src/features/device_list/application/device_list_columns.h"
#include "ks_tidewell_app/src/features/device_list/application/no_devices_selected.h"
#include "ks_tidewell_app/src/features/device_list/data/device_list_selected_columns_repo.h"
#include "ks_tidewell_app/src/features/schools/domain/school.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/detached_task.h"
#include "ks_firmware_loader/src/text/address_text.h"

#include <algorithm>

namespace tidewell {

namespace {

// Only the fields pass on, in their given order. DeviceListColumns::set() builds fresh definitions
// from them, so any stored order values are replaced by those of DeviceListColumnDefinition::of.
QList<DeviceDataField> fieldsOf(const QList<DeviceListColumnDefinition> &definitions) {
    QList<DeviceDataField> fields;
    fields.reserve(definitions.size());
    for (const auto &definition : definitions) {
        fields.append(definition.field);
    }
    return fields;
}

// Both objects are taken by shared pointer, so the detached task keeps them alive after
// initFromPersistantStorage() has returned.
QCoro::Task<> showStoredColumns(std::shared_ptr<DeviceListSelectedColumnsRepo> repo,
                                std::shared_ptr<DeviceListColumns> columns) {
    const QList<DeviceListColumnDefinition> stored = co_await repo->fetchColumns();
    columns->set(fieldsOf(stored));
}

} // namespace

DeviceListService::DeviceListService(ProviderContainer &container, ks::Logger &logger)
    : container_(container), logger_(&logger) {}

void DeviceListService::setTargetSelected(bool selected, const DeviceDBPtr &device) {
    logger_->info(
        QStringLiteral("Target: %1, Selected: %2")
            .arg(ks::describeAddress(device->ip), selected ? QStringLiteral("true") : QStringLiteral("false")));
    if (selected) {
        // A device selected twice is stored twice, so two deselects are needed before
        // targetIsSelected() returns false.
        selectedTargets_.push_back(device);
    } else {
        // Matching uses device equality, not pointer identity, so a record reloaded from the store
        // still removes its entry.
        const auto found = std::find_if(selectedTargets_.begin(), selectedTargets_.end(),
                                        [&](const DeviceDBPtr &target) { return *target == *device; });
        if (found != selectedTargets_.end()) {
            selectedTargets_.erase(found);
        }
    }
    publishSelection();
}

bool DeviceListService::targetIsSelected(const DeviceDB &device) const {
    return std::any_of(selectedTargets_.begin(), selectedTargets_.end(),
                       [&](const DeviceDBPtr &target) { return *target == device; });
}

void DeviceListService::clearSelected() {
    logger_->info(QStringLiteral("Clear selected devices "));
    selectedTargets_.clear();
    publishSelection();
}

void DeviceListService::clearSelected(const School &school) {
    logger_->info(QStringLiteral("Clear selected devices in %1 (id %2)").arg(school.name).arg(school.id));
    // Removes every target whose schoolRef equals the school's id; targets of other schools stay
    // in their order.
    std::erase_if(selectedTargets_, [&](const DeviceDBPtr &target) { return target->schoolRef == school.id; });
    publishSelection();
}

QCoro::Task<> DeviceListService::storeColumns(QList<DeviceListColumnDefinition> definitions) {
    // The repository is read from the container on each call, so the provider may hand out a new
    // one each time.
    const auto repo = container_.read(deviceListColumnsRepoProvider);
    co_await repo->storeColumns(definitions);
    container_.read(deviceListColumnsProvider)->set(fieldsOf(definitions));
}

void DeviceListService::initFromPersistantStorage() {
    // The error handler captures the logger pointer rather than this.
    ks::runDetached(
        showStoredColumns(container_.read(deviceListColumnsRepoProvider), container_.read(deviceListColumnsProvider)),
        [logger = logger_](const QString &error) { logger->warning(error); });
}

void DeviceListService::publishSelection() {
    // Reading the provider makes a new holder if the old one was released; that holder starts from
    // the selection, and this call then sets the same value.
    container_.read(noDevicesSelectedProvider)->setState(selectedTargets_.empty());
}

// Kept for the whole run, so the selection survives screens that stop watching the list.
const Provider<DeviceListService> deviceListServiceProvider{
    QStringLiteral("deviceListServiceProvider"), ProviderLifetime::keptForRun, [](ProviderRef &ref) {
        return std::make_shared<DeviceListService>(ref.container(), *ref.read(applicationLoggerProvider));
    }};

} // namespace tidewell

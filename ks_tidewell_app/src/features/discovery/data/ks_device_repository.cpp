/*
 * Implements the device repository on the object store through free coroutines. Each coroutine
 * takes the shared context by shared_ptr, so a sweep keeps its context alive after the repository
 * is released. Scans and refreshes look up schools in the store and pass addresses to SchoolSweep.
 * Clearing removes a school's devices from the list and the store, and initFromDB loads every
 * stored device into the list. Every instance reports progress on the same process-wide channel.
 */
#include "ks_tidewell_app/src/features/discovery/data/ks_device_repository.h"

#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/database/domain/school_db.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/data/product_map_repo.h"
#include "ks_tidewell_app/src/features/device_list/domain/product_map_lookup.h"
#include "ks_tidewell_app/src/features/discovery/data/device_repository_context.h"
#include "ks_tidewell_app/src/features/discovery/data/discovery_progress_channel.h"
#include "ks_tidewell_app/src/features/discovery/data/school_sweep.h"
#include "ks_tidewell_app/src/features/discovery/domain/parallel_wait_error.h"
#include "ks_tidewell_app/src/utils/ipv4_extensions.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/detached_task.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <algorithm>

namespace tidewell {

namespace {

using Context = std::shared_ptr<DeviceRepositoryContext>;

const QString kSchoolNotFound = QStringLiteral("School not found");
const QString kRefreshedSchoolNotFound = QStringLiteral("No schoold found where we should see one!!");

// Fails with kSchoolNotFound before any sweep if the id has no record; otherwise the whole address
// list is swept as that school.
QCoro::Task<> scanStoredSchool(Context context, QList<QHostAddress> addresses, qint64 schoolId) {
    const std::shared_ptr<ObjectBox> store = objectbox();
    auto reading = store->schoolBox.get(schoolId);
    const std::shared_ptr<SchoolDB> school = co_await std::move(reading);
    if (!school) {
        throw ks::Exception(kSchoolNotFound);
    }
    auto sweeping = SchoolSweep::run(std::move(context), std::move(addresses), school);
    co_await std::move(sweeping);
}

// An address with no stored device, or whose first record has no school, is skipped without error;
// the first record's school decides which school the single-address sweep runs as.
QCoro::Task<> refreshAddress(Context context, QCoro::Task<std::vector<DeviceDBPtr>> finding, QHostAddress address) {
    const std::vector<DeviceDBPtr> records = co_await std::move(finding);
    if (records.empty()) {
        co_return;
    }
    const std::shared_ptr<SchoolDB> school = records.front()->school.target();
    if (!school) {
        co_return;
    }
    QList<QHostAddress> single{address};
    auto sweeping = SchoolSweep::run(std::move(context), std::move(single), school);
    co_await std::move(sweeping);
}

// Starts one lookup and refresh per address before awaiting any, then awaits them in order and
// collects each failure instead of stopping at the first; the query is closed only after all have
// finished.
QCoro::Task<> refreshAddresses(Context context, QList<QHostAddress> addresses) {
    const std::shared_ptr<ObjectBox> store = objectbox();
    Query<DeviceDB> query = store->dbQueryDeviceIp();
    std::vector<QCoro::Task<>> refreshes;
    refreshes.reserve(std::size_t(addresses.size()));
    for (const QHostAddress &address : addresses) {
        query.setParameter(DeviceDB_::dbIp, qint64(InternetAddressExtension::toInt(address)));
        refreshes.push_back(refreshAddress(context, query.findAsync(), address));
    }
    std::vector<std::exception_ptr> failures;
    for (QCoro::Task<> &refresh : refreshes) {
        try {
            co_await std::move(refresh);
        } catch (...) {
            failures.push_back(std::current_exception());
        }
    }
    query.close();
    if (!failures.empty()) {
        // For example, two failures out of five addresses throw one ParallelWaitError carrying
        // both exceptions and the total 5.
        throw ParallelWaitError(std::move(failures), int(addresses.size()));
    }
}

// The address a stored device was last seen at; 0.0.0.0 stands for none.
bool hasAddress(const DeviceDB &device) {
    return !device.ip.isNull() && device.ip != QHostAddress(QHostAddress::AnyIPv4);
}

// Schools are handled one after another. Each school's stored devices are first marked offline in
// the list, then only those with a known address are swept. A missing school throws and stops the
// remaining ids.
QCoro::Task<> refreshStoredSchools(Context context, QList<qint64> schoolIds) {
    const std::shared_ptr<ObjectBox> store = objectbox();
    for (const qint64 id : schoolIds) {
        auto reading = store->schoolBox.get(id);
        const std::shared_ptr<SchoolDB> school = co_await std::move(reading);
        if (!school) {
            throw ks::Exception(kRefreshedSchoolNotFound);
        }
        const std::vector<DeviceDBPtr> &devices = school->devices.objects();
        context->deviceList().setDeviceStatus(devices, DeviceStatus::offline);
        QList<QHostAddress> addresses;
        for (const DeviceDBPtr &device : devices) {
            if (hasAddress(*device)) {
                addresses.append(device->ip);
            }
        }
        auto scanning = scanStoredSchool(context, std::move(addresses), id);
        co_await std::move(scanning);
    }
}

// Picks list entries by schoolRef, removes them from the list, then deletes the same ids from the
// store; the count line is logged whether the store removal succeeds or fails, and a failure is
// rethrown.
QCoro::Task<int> clearListedSchool(Context context, qint64 schoolId) {
    const std::shared_ptr<ObjectBox> store = objectbox();
    DeviceList &list = context->deviceList();
    std::vector<DeviceDBPtr> devices;
    std::copy_if(list.state().begin(), list.state().end(), std::back_inserter(devices),
                 [schoolId](const DeviceDBPtr &device) { return device->schoolRef == schoolId; });
    list.removeDevices(devices);
    std::vector<qint64> ids;
    ids.reserve(devices.size());
    for (const DeviceDBPtr &device : devices) {
        ids.push_back(device->id);
    }
    // Built before the await, so the line reports how many removals were requested, not how many
    // the store made.
    const QString removedLine = QStringLiteral("Removed %1 devices").arg(ids.size());
    auto removing = store->deviceBox.removeMany(std::move(ids));
    try {
        const int removed = co_await std::move(removing);
        context->logger().info(removedLine);
        co_return removed;
    } catch (...) {
        context->logger().info(removedLine);
        throw;
    }
}

// The context holds the scanner weakly, so this gets null, and cancels nothing, once the latest
// sweep no longer holds it.
QCoro::Task<> cancelLatest(std::shared_ptr<ks::KSDeviceScanner> scanner) {
    if (!scanner) {
        co_return;
    }
    auto cancelling = scanner->cancel();
    co_await std::move(cancelling);
}

// Loads the product map from assets before reading the store; every device starts with unknown
// status, and its names come from the map alone, replacing what the stored record held.
QCoro::Task<> loadStored(Context context) {
    auto mapReading = context->container().read(productMapRepoProvider)->_loadFromAssets();
    const nlohmann::ordered_json productMap = co_await std::move(mapReading);
    const std::shared_ptr<ObjectBox> store = objectbox();
    auto reading = store->deviceBox.getAll();
    std::vector<DeviceDBPtr> devices = co_await std::move(reading);
    context->logger().info(QStringLiteral("Retrieved %1 devices from database").arg(devices.size()));
    for (const DeviceDBPtr &device : devices) {
        const ProductMapEntry product = ProductMapLookup::product(productMap, device->type);
        device->status = DeviceStatus::unknown;
        device->displayName = product.displayName;
        device->hwdevtype = product.hwdevtype;
        device->renameApi = product.renameApi;
    }
    context->deviceList().setState(std::move(devices));
}

} // namespace

KSDeviceRepository::KSDeviceRepository(ProviderContainer &container, ks::Logger &logger)
    : context_(std::make_shared<DeviceRepositoryContext>(container, logger)) {}

QCoro::Task<> KSDeviceRepository::scanSchool(QList<QHostAddress> addresses, qint64 schoolId) {
    return scanStoredSchool(context_, std::move(addresses), schoolId);
}

QCoro::Task<> KSDeviceRepository::refreshDevices(QList<QHostAddress> addresses) {
    return refreshAddresses(context_, std::move(addresses));
}

QCoro::Task<> KSDeviceRepository::refreshSchools(QList<qint64> schoolIds) {
    return refreshStoredSchools(context_, std::move(schoolIds));
}

QCoro::Task<int> KSDeviceRepository::clearSchool(qint64 schoolId) { return clearListedSchool(context_, schoolId); }

QCoro::Task<> KSDeviceRepository::cancelScan() { return cancelLatest(context_->scanner()); }

ks::BroadcastStream<DiscoveryProgress> &KSDeviceRepository::discoveryProgress() {
    return DiscoveryProgressChannel::instance();
}

// Fire and forget: a failure is only logged at SEVERE on the data logger, and the lambda's copy of
// the context keeps it alive until then.
void KSDeviceRepository::initFromDB() {
    ks::runDetached(loadStored(context_),
                    [context = context_](const QString &error) { context->logger().severe(error); });
}

// Each creation builds a new context, so successive instances do not share the cached device list
// holder or the last scanner.
const Provider<DeviceRepository> deviceRepositoryProvider{
    QStringLiteral("deviceRepositoryProvider"), ProviderLifetime::releasedWhenUnwatched, [](ProviderRef &ref) {
        return std::make_shared<KSDeviceRepository>(ref.container(), *ref.read(dataLoggerProvider));
    }};

} // namespace tidewell

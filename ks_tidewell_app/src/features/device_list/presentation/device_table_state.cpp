/*
 * Builds the device table from several provider holders: the column choice, the filtered split of
 * devices, the chosen files and the selection. watch loads the stored devices and column choice
 * and then subscribes. build reads the columns and maps the sort to a shown column. createRows
 * then sorts each group, turns the groups into rows and lets the model apply them by key. Ticks
 * and the heading box are drawn in showSelection, which togglingAll_ holds back during a heading
 * click. Renames and browser openings run as launched tasks.
 */
#include "ks_tidewell_app/src/features/device_list/presentation/device_table_state.h"

#include "ks_tidewell_app/src/features/configuration/application/configuration_file.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_columns.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"
#include "ks_tidewell_app/src/features/device_list/application/filtered_devices.h"
#include "ks_tidewell_app/src/features/device_list/application/no_devices_selected.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_key_set.h"
#include "ks_tidewell_app/src/features/device_list/presentation/browser_link.h"
#include "ks_tidewell_app/src/features/device_list/presentation/device_rename.h"
#include "ks_tidewell_app/src/features/device_list/presentation/device_table_column_config.h"
#include "ks_tidewell_app/src/features/discovery/data/ks_device_repository.h"
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_file.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace tidewell {

namespace {

std::vector<DeviceDBPtr> copyOf(const DeviceListEntries &entries) {
    return {entries.begin(), entries.end()};
}

// The devices the latest publication changed in place, as its change notice names them.
DeviceKeySet changedInPlace(const DeviceList &list, bool &whole) {
    // change.changed holds positions in the list's current state; positions past its end are
    // skipped.
    const DeviceListChange &change = list.lastChange();
    whole = change.whole;
    DeviceKeySet changed;
    for (const std::size_t position : change.changed) {
        if (position < list.state().size()) {
            changed.add(*list.state()[position]);
        }
    }
    return changed;
}

} // namespace

DeviceTableState::DeviceTableState(QObject *parent) : ViewModel(parent) {
    // Ticks always come from the service's selection, read at the moment the model asks.
    model_.setSelectedTest([this](const DeviceDB &device) { return service().targetIsSelected(device); });
}

void DeviceTableState::watch(ProviderContainer &container) {
    // Both loads run before any listener is registered and before the first readSelectable and
    // build.
    container.read(deviceRepositoryProvider)->initFromDB();
    container.read(deviceListServiceProvider)->initFromPersistantStorage();
    keep(container.listen(deviceListColumnsProvider, [this] { build(); }));
    keep(container.listen(firmwareFileProvider, [this] { readSelectable(); }));
    keep(container.listen(configurationFileProvider, [this] { readSelectable(); }));
    keep(container.listen(filteredDevicesProvider, [this] { createRows(); }));
    // The service sets this holder at every change of the selection, also when its value stays.
    keep(container.listen(noDevicesSelectedProvider, [this] { showSelection(); }));
    // readSelectable sets fileChosen_ first, so the showSelection that ends build already sees the
    // chosen files.
    readSelectable();
    build();
}

DeviceListService &DeviceTableState::service() const {
    return *container().read(deviceListServiceProvider);
}

void DeviceTableState::build() {
    currentColumns_ = container().read(deviceListColumnsProvider)->state();
    // Example: with shown columns name, type, ip and a sort on type, sortIndex_ becomes 2, since
    // index 0 is the Status heading. If the sorted field is no longer shown, sortIndex_ becomes
    // empty while sortField_ stays.
    if (sortField_.has_value()) {
        const auto shown = std::find_if(currentColumns_.begin(), currentColumns_.end(),
                                        [this](const DeviceListColumnDefinition &c) { return c.field == *sortField_; });
        sortIndex_ = shown == currentColumns_.end() ? std::nullopt
                                                    : std::optional<int>(1 + int(shown - currentColumns_.begin()));
    }
    createColumns();
    createRows();
}

void DeviceTableState::createColumns() {
    columns_.clear();
    for (const DeviceListColumnDefinition &definition : currentColumns_) {
        const DeviceTableColumnConfig &config = DeviceTableColumnConfig::of(definition.field);
        columns_.append(QVariantMap{{QStringLiteral("field"), ks::enumName(definition.field)},
                                    {QStringLiteral("title"), label(definition.field)},
                                    {QStringLiteral("width"), config.width},
                                    {QStringLiteral("fixedWidth"), config.fixedWidth},
                                    {QStringLiteral("sortable"), config.sort != nullptr}});
    }
    emit columnsChanged();
}

void DeviceTableState::createRows() {
    const auto split = container().read(filteredDevicesProvider);
    std::vector<DeviceDBPtr> highlighted = copyOf(split->highlighted);
    std::vector<DeviceDBPtr> others = copyOf(split->others);
    // A hidden sorted column still sorts, without its arrow.
    if (sortField_.has_value()) {
        // Sorting and then reversing makes the descending order the exact mirror of the ascending
        // one, ties included.
        const DeviceSort sort = DeviceTableColumnConfig::of(*sortField_).sort;
        for (std::vector<DeviceDBPtr> *group : {&highlighted, &others}) {
            sort(*group);
            if (!ascending_) {
                std::reverse(group->begin(), group->end());
            }
        }
    }
    // Highlighted rows come first, then the others, each group in its own sorted order.
    std::vector<DeviceTableRow> next;
    next.reserve(highlighted.size() + others.size());
    for (const DeviceDBPtr &device : highlighted) {
        next.push_back({device, true});
    }
    for (const DeviceDBPtr &device : others) {
        next.push_back({device, false});
    }
    bool whole = false;
    const auto list = container().read(deviceListProvider);
    // whole means the whole list changed, so every kept row is told of a change. Otherwise only
    // the records named in the change notice are.
    const DeviceKeySet changed = changedInPlace(*list, whole);
    model_.apply(std::move(next), [&](const DeviceDB &device) { return whole || changed.contains(device); });
    // Runs after apply, so the ticks and the heading box reflect the new rows.
    showSelection();
}

void DeviceTableState::readSelectable() {
    // Rows can take a tick while either kind of file is chosen.
    fileChosen_ = container().read(firmwareFileProvider)->state().has_value() ||
                  container().read(configurationFileProvider)->state().has_value();
    model_.setSelectable(fileChosen_);
    showSelection();
}

void DeviceTableState::showSelection() {
    if (togglingAll_) {
        return;
    }
    // Example: a firmware file is chosen, but every device falls among the others; the result is
    // false and the tick column hides.
    selectable_ = fileChosen_ && model_.anyHighlighted();
    model_.refreshTicks();
    emit selectionChanged();
}

void DeviceTableState::sortBy(int index) {
    // index counts the Status heading as 0, so 1 to size maps to currentColumns_[index - 1]; any
    // other index is ignored.
    if (index < 1 || index > currentColumns_.size()) {
        return;
    }
    // Example: clicking index 2 twice sorts ascending and then descending; clicking 3 afterwards
    // starts ascending again.
    ascending_ = sortIndex_ == index ? !ascending_ : true;
    sortField_ = currentColumns_[index - 1].field;
    sortIndex_ = index;
    // A full build recomputes sortIndex_ and emits columnsChanged, so the arrow moves with the
    // sort.
    build();
}

int DeviceTableState::highlightedPosition(const DeviceTableRow &row) const {
    const auto &rows = model_.rows();
    // Counts the highlighted rows stored before this one. row must be an element of model_.rows(),
    // because the comparison is by address.
    return int(std::count_if(rows.begin(), rows.end(), [&row](const DeviceTableRow &other) {
        return other.highlighted && &other < &row;
    }));
}

void DeviceTableState::setRowSelected(const DeviceTableRow &row, bool value) {
    // The log names the row's place within the highlighted group, not its key.
    presentationLogger().info(QStringLiteral("Toggle row: %1, value: %2")
                                  .arg(highlightedPosition(row))
                                  .arg(value ? QStringLiteral("true") : QStringLiteral("false")));
    service().setTargetSelected(value, row.device);
}

void DeviceTableState::toggleRow(int row, bool value) {
    const auto &rows = model_.rows();
    if (!selectable_ || row < 0 || row >= int(rows.size()) || !rows[std::size_t(row)].highlighted) {
        return;
    }
    const DeviceTableRow &shown = rows[std::size_t(row)];
    // Only a real change reaches the service, so a repeated click sends nothing.
    if (service().targetIsSelected(*shown.device) != value) {
        setRowSelected(shown, value);
    }
}

int DeviceTableState::headingCheckState() const {
    int highlighted = 0;
    int selected = 0;
    for (const DeviceTableRow &row : model_.rows()) {
        if (row.highlighted) {
            ++highlighted;
            selected += service().targetIsSelected(*row.device) ? 1 : 0;
        }
    }
    // No highlighted rows at all also gives Unchecked. Example: 3 highlighted rows with 1 selected
    // give PartiallyChecked.
    if (selected == 0) {
        return Qt::Unchecked;
    }
    return selected == highlighted ? Qt::Checked : Qt::PartiallyChecked;
}

void DeviceTableState::toggleAll() {
    if (!selectable_) {
        return;
    }
    // A partly ticked heading ticks the rest; a fully ticked one clears them all.
    const bool value = headingCheckState() != Qt::Checked;
    // One repaint for the whole heading click, not one per row.
    togglingAll_ = true;
    for (const DeviceTableRow &row : model_.rows()) {
        if (row.highlighted && service().targetIsSelected(*row.device) != value) {
            setRowSelected(row, value);
        }
    }
    // showSelection then runs once, drawing every changed tick and the heading.
    togglingAll_ = false;
    showSelection();
}

void DeviceTableState::rename(const QString &key, const QString &name) {
    const int row = model_.rowOf(key);
    // A second rename of a row whose rename is still running is dropped.
    if (row < 0 || model_.data(model_.index(row), DeviceTableModel::renamingRole).toBool()) {
        return;
    }
    const DeviceDBPtr device = model_.rows()[std::size_t(row)].device;
    model_.setRenaming(key, true);
    QPointer<DeviceTableState> self(this);
    ProviderContainer &holders = container();
    // device, key and name are captured by value, so the task can still finish after the row
    // leaves the table. self is checked before the table is touched again.
    launch([self, &holders, device, key, name]() -> QCoro::Task<> {
        const bool renamed = co_await updateRemoteName(holders, device, name);
        if (renamed) {
            // The local record takes the new name only after the device accepted it.
            device->name = name;
        }
        // The table may have gone with its tab meanwhile.
        if (self != nullptr) {
            self->model_.setRenaming(key, false);
            self->model_.deviceChanged(key);
        }
    });
}

void DeviceTableState::openDevicePage(const QString &address) {
    const QUrl url(QStringLiteral("http://") + address + QLatin1Char('/'));
    launch([this, url] { return openInBrowser(container(), url); });
}

} // namespace tidewell

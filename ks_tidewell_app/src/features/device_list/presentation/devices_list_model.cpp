/*
 * Keeps the QML empty flag in step with the filtered device split: watch subscribes and reads
 * once, and each later change reads the split again.
 */
#include "ks_tidewell_app/src/features/device_list/presentation/devices_list_model.h"

#include "ks_tidewell_app/src/features/device_list/application/filtered_devices.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

DevicesListModel::DevicesListModel(QObject *parent) : ViewModel(parent) {}

void DevicesListModel::watch(ProviderContainer &container) {
    keep(container.listen(filteredDevicesProvider, [this] { readSplit(); }));
    readSplit();
}

void DevicesListModel::readSplit() {
    const auto split = container().read(filteredDevicesProvider);
    const bool empty = split->highlighted.empty() && split->others.empty();
    // Comparing with the stored flag means emptyChanged fires only when emptiness flips, not on
    // every change to the split.
    if (empty != empty_) {
        empty_ = empty;
        emit emptyChanged();
    }
}

} // namespace tidewell

/*
 * Turns the device list's counts into the panel's heading text and tells QML only when that text
 * changes. watch subscribes to the counts holder and then reads once, so the heading is filled
 * before the first publication arrives.
 */
#include "ks_tidewell_app/src/features/device_list/presentation/device_list_header_model.h"

#include "ks_tidewell_app/src/features/device_list/application/device_list_stats.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

DeviceListHeaderModel::DeviceListHeaderModel(QObject *parent) : ViewModel(parent) {}

void DeviceListHeaderModel::watch(ProviderContainer &container) {
    keep(container.listen(deviceListStatsProvider, [this] { readCounts(); }));
    readCounts();
}

void DeviceListHeaderModel::readCounts() {
    const DeviceListCounts &counts = *container().read(deviceListStatsProvider);
    const QString text = QStringLiteral("%1 of %2 devices highlighted")
                             .arg(counts.highlighted)
                             .arg(counts.highlighted + counts.others);
    // Example: 3 highlighted and 7 others give "3 of 10 devices highlighted"; an unchanged text
    // emits nothing.
    if (text != text_) {
        text_ = text;
        emit textChanged();
    }
}

} // namespace tidewell

/*
 * Derives three counts: highlighted rows, other rows and the whole list. Because it watches both
 * the device list and the split, a publication from either rebuilds the counts.
 */
#include "ks_tidewell_app/src/features/device_list/application/device_list_stats.h"

#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/application/filtered_devices.h"
#include "ks_tidewell_app/src/utils/providers/provider_ref.h"

namespace tidewell {

const Provider<DeviceListCounts> deviceListStatsProvider{
    QStringLiteral("deviceListStatsProvider"), ProviderLifetime::releasedWhenUnwatched, [](ProviderRef &ref) {
        const auto devices = ref.watch(deviceListProvider);
        const auto split = ref.watch(filteredDevicesProvider);
        // The sizes are narrowed to int in the order highlighted, others, total, which is the
        // order of the DeviceListCounts members.
        return std::make_shared<DeviceListCounts>(DeviceListCounts{static_cast<int>(split->highlighted.size()),
                                                                   static_cast<int>(split->others.size()),
                                                                   static_cast<int>(devices->state().size())});
    }};

} // namespace tidewell

/*
 * Splits the current device list by the current filter map through DeviceListSplitter. Because it
 * watches both providers, a publication from either makes a new split.
 */
#include "ks_tidewell_app/src/features/device_list/application/filtered_devices.h"

#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_filter.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_list_splitter.h"
#include "ks_tidewell_app/src/utils/providers/provider_ref.h"

namespace tidewell {

const Provider<DeviceListSplit> filteredDevicesProvider{
    QStringLiteral("filteredDevicesProvider"), ProviderLifetime::releasedWhenUnwatched, [](ProviderRef &ref) {
        const auto devices = ref.watch(deviceListProvider);
        const auto filter = ref.watch(deviceListFilterProvider);
        return std::make_shared<DeviceListSplit>(DeviceListSplitter::split(devices->state(), filter->state()));
    }};

} // namespace tidewell

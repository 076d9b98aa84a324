#pragma once

#include "ks_tidewell_app/src/features/device_list/domain/device_list_filter_map.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_list_split.h"

namespace tidewell {

// Splits the device list by the filter map, keeping list order in both groups.
class DeviceListSplitter {
public:
    // An empty map gives the whole list as highlighted. Otherwise the devices of hidden schools
    // drop out; the others are highlighted when they pass the firmware and configuration
    // tests of the filters present. One pass over the list, then one over the visible devices.
    static DeviceListSplit split(const DeviceListEntries &devices, const DeviceListFilterMap &filter);

private:
    static bool passesFirmware(const DeviceDB &device, const DeviceListFilterMap &filter);
    static bool passesConfiguration(const DeviceDB &device, const DeviceListFilterMap &filter);
};

} // namespace tidewell

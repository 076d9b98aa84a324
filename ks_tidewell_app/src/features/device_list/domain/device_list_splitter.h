#pragma once

#include "ks_tidewell_app/src/features/device_list/domain/device_list_filter_map.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_list_split.h"

#include <optional>
#include <vector>

namespace tidewell {

// Splits the device list by the filter map, keeping list order in both groups.
class DeviceListSplitter {
public:
    // An empty map gives the whole list as highlighted. Otherwise the devices of hidden schools
    // drop out; the others are highlighted when they pass the firmware and configuration
    // tests of the filters present. One pass over the list, then one over the devices left.
    static DeviceListSplit split(const DeviceListEntries &devices, const DeviceListFilterMap &filter);

private:
    // The filter's values, looked up once per split rather than once per device.
    struct Tests {
        explicit Tests(const DeviceListFilterMap &filter);

        const HiddenSchoolIds *hidden = nullptr;
        const DeviceListFilterMapValue *firmware = nullptr;
        const DeviceListFilterMapValue *configuration = nullptr;
        std::optional<QString> revision;
    };

    static bool isHidden(const DeviceDB &device, const Tests &tests);
    static bool passesFirmware(const DeviceDB &device, const Tests &tests);
    static bool passesConfiguration(const DeviceDB &device, const Tests &tests);
    static DeviceListEntries notEqualToAny(const std::vector<const DeviceDBPtr *> &candidates,
                                           const DeviceListEntries &highlighted);
};

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/features/device_list/domain/device_list_entries.h"

namespace tidewell {

// The device table's two groups: the devices the filter sets apart, and the other visible ones.
struct DeviceListSplit {
    DeviceListEntries highlighted;
    DeviceListEntries others;
};

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"

#include <vector>

namespace tidewell {

// The device table's two groups: the devices the filter sets apart, and the other visible ones.
struct DeviceListSplit {
    std::vector<DeviceDBPtr> highlighted;
    std::vector<DeviceDBPtr> others;
};

} // namespace tidewell

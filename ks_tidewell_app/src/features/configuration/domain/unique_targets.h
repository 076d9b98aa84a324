#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"

#include <vector>

namespace tidewell {

// The targets in order, each address once (its first entry): two runs on one device at once
// would race each other.
std::vector<DeviceDBPtr> uniqueTargets(const std::vector<DeviceDBPtr> &targets);

} // namespace tidewell

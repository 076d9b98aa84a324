#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"

#include <vector>

namespace tidewell {

// Deals the targets in order to at most maxGroups groups, one per loader: the k-th target goes
// to group k mod n, n being the number of targets but at most maxGroups.
std::vector<std::vector<DeviceDBPtr>> dealTargets(const std::vector<DeviceDBPtr> &targets, int maxGroups);

} // namespace tidewell

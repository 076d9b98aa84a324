/*
 * Spreads update targets round-robin over the loader groups.
 */
#include "ks_tidewell_app/src/features/firmware_update/domain/target_groups.h"

#include <algorithm>

namespace tidewell {

std::vector<std::vector<DeviceDBPtr>> dealTargets(const std::vector<DeviceDBPtr> &targets, int maxGroups) {
    // A maxGroups below 1 counts as 1, and zero targets make zero groups, so the loop below never
    // takes a modulo by zero.
    const std::size_t count = std::min(targets.size(), static_cast<std::size_t>(std::max(maxGroups, 1)));
    std::vector<std::vector<DeviceDBPtr>> groups(count);
    for (std::size_t k = 0; k < targets.size(); ++k) {
        groups[k % count].push_back(targets[k]);
    }
    return groups;
}

} // namespace tidewell

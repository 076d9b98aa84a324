/*
 * Drops later targets whose ip repeats an earlier one, keeping the first entry.
 */
#include "ks_tidewell_app/src/features/configuration/domain/unique_targets.h"

#include <algorithm>

namespace tidewell {

std::vector<DeviceDBPtr> uniqueTargets(const std::vector<DeviceDBPtr> &targets) {
    std::vector<DeviceDBPtr> unique;
    for (const DeviceDBPtr &target : targets) {
        const auto sameAddress = [&](const DeviceDBPtr &kept) { return kept->ip == target->ip; };
        // Each target is checked against all kept ones: targets A, B, then A again give A, B.
        if (std::none_of(unique.begin(), unique.end(), sameAddress)) {
            unique.push_back(target);
        }
    }
    return unique;
}

} // namespace tidewell

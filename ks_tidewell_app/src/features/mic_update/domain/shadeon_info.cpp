/*
 * Turns a privacy letter into its enum value, with unknown for none or any unmatched name.
 */
#include "ks_tidewell_app/src/features/mic_update/domain/shadeon_info.h"

namespace tidewell {

ShadeonInfo shadeonInfoOf(const std::optional<QString> &letter) {
    if (!letter) {
        return ShadeonInfo::unknown;
    }
    return ks::enumFromName<ShadeonInfo>(*letter).value_or(ShadeonInfo::unknown);
}

} // namespace tidewell

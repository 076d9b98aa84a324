/*
 * Holds the MicInfo helpers: a copy with only the version replaced, and the mapping of reported
 * texts to none.
 */
#include "ks_tidewell_app/src/features/mic_update/domain/mic_info.h"

namespace tidewell {

namespace {

const QString kNotReported = QStringLiteral("n/a");

} // namespace

MicInfo MicInfo::copyWith(std::optional<QString> newVersion) const {
    MicInfo copy = *this;
    copy.version = std::move(newVersion);
    return copy;
}

// Example: "" gives none, "n/a" gives none, and "2.1" gives "2.1".
std::optional<QString> reported(const QString &text) {
    if (text.isEmpty() || text == kNotReported) {
        return std::nullopt;
    }
    return text;
}

} // namespace tidewell

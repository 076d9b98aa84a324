/*
 * Logs the first warning, then drops each one that comes less than the interval after the last one
 * logged.
 */
#include "ks_tidewell_app/src/features/crash_reporting/data/rate_limited_warning.h"

namespace tidewell {

void RateLimitedWarning::warn(const QString &message) {
    const auto now = std::chrono::steady_clock::now();
    if (last_ && now - *last_ < interval_) {
        return;
    }
    last_ = now;
    logger_->warning(message);
}

} // namespace tidewell

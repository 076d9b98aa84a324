#pragma once

#include "ks_firmware_loader/src/logging/logger.h"

#include <QString>

#include <chrono>
#include <optional>

namespace tidewell {

// Logs a WARNING at most once per interval and drops the others, so a failure that repeats
// cannot flood the log (nor the crash reports its records become).
class RateLimitedWarning {
public:
    RateLimitedWarning(ks::Logger &logger, std::chrono::milliseconds interval)
        : logger_(&logger), interval_(interval) {}

    void warn(const QString &message);

private:
    ks::Logger *logger_;
    std::chrono::milliseconds interval_;
    std::optional<std::chrono::steady_clock::time_point> last_;
};

} // namespace tidewell

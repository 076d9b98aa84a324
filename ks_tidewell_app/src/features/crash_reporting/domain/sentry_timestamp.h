#pragma once

#include <QString>

#include <chrono>

namespace tidewell {

using SentryTime = std::chrono::system_clock::time_point;

// RFC 3339 in UTC with microseconds, as the service's protocol wants its timestamps.
QString sentryTimestamp(SentryTime time);

} // namespace tidewell

#pragma once

#include <QString>

#include <chrono>

namespace ks {

// Local time in ISO-8601 without a zone: "2024-05-06T07:08:09.123", with three more digits for
// the microseconds when they are not zero.
QString localTimestamp(std::chrono::system_clock::time_point time);

} // namespace ks

#pragma once

#include "ks_firmware_loader/src/text/enum_table.h"

#include <QString>

namespace tidewell {

// A microphone's battery condition.
enum class BatteryLevel {
    good,
    low,
    veryLow,
    unknown,
};

} // namespace tidewell

template <>
struct ks::EnumTable<tidewell::BatteryLevel> {
    static constexpr const char *type = "BatteryLevel";
    // The extra field is the text the microphone reports.
    static constexpr std::array<EnumEntry<tidewell::BatteryLevel>, 4> entries{{
        {tidewell::BatteryLevel::good, "good", "GOOD"},
        {tidewell::BatteryLevel::low, "low", "LOW"},
        {tidewell::BatteryLevel::veryLow, "veryLow", "VERY LOW"},
        {tidewell::BatteryLevel::unknown, "unknown", "n/a"},
    }};
};

namespace tidewell {

// "BatteryLevel.<name>".
inline QString toString(BatteryLevel level) { return ks::enumText(level); }

// The level of a reported battery text, compared exactly; ArgumentError "Invalid battery level: "
// + text for any other text.
BatteryLevel batteryLevelFromString(const QString &text);

} // namespace tidewell

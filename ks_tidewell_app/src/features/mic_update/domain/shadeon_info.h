#pragma once

#include "ks_firmware_loader/src/text/enum_table.h"

#include <QString>

#include <optional>

namespace tidewell {

// The privacy-mode letters of a microphone, each with its display text.
enum class ShadeonInfo {
    A,
    B,
    C,
    D,
    unknown,
};

} // namespace tidewell

template <>
struct ks::EnumTable<tidewell::ShadeonInfo> {
    static constexpr const char *type = "ShadeonInfo";
    static constexpr std::array<EnumEntry<tidewell::ShadeonInfo>, 5> entries{{
        {tidewell::ShadeonInfo::A, "A", "Disabled"},
        {tidewell::ShadeonInfo::B, "B", "Enabled"},
        {tidewell::ShadeonInfo::C, "C", "Disabled"},
        {tidewell::ShadeonInfo::D, "D", "Disabled"},
        {tidewell::ShadeonInfo::unknown, "unknown", "Unknown"},
    }};
};

namespace tidewell {

// "ShadeonInfo.<name>".
inline QString toString(ShadeonInfo info) { return ks::enumText(info); }

inline QString displayText(ShadeonInfo info) { return QLatin1String(ks::enumEntry(info).extra); }

// The value of a privacy letter: "A" to "D" by name, anything else (none included) unknown.
ShadeonInfo shadeonInfoOf(const std::optional<QString> &letter);

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/features/mic_update/domain/mic_short_info.h"

#include <QString>

#include <optional>

namespace tidewell {

// The identity and state of the connected microphone. A value the microphone did not report
// is none, never an empty text; the screens show "n/a" for it.
struct MicInfo {
    // The only field changed in place, by a rename.
    std::optional<QString> name;
    // "GOOD", "LOW" or "VERY LOW".
    std::optional<QString> battery;
    std::optional<QString> model;
    std::optional<QString> productName;
    std::optional<QString> version;
    std::optional<QString> pid;
    // The base station's RFPI; none when the microphone is not locked to one.
    std::optional<QString> rfpi;
    std::optional<QString> dectRegion;
    std::optional<QString> ipei;
    // The privacy-mode letter, normally "A" to "D".
    std::optional<QString> privacyMode;

    // The same identity with another version.
    MicInfo copyWith(std::optional<QString> newVersion) const;

    bool operator==(const MicInfo &) const = default;
};

// A text as the microphone reported it: none for an empty text or the console client's "n/a",
// which stands for a value the reply did not hold.
std::optional<QString> reported(const QString &text);

} // namespace tidewell

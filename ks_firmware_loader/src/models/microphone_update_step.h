/*
 * Lists the steps of a microphone's update and registers them in the enumeration table. Its text
 * form and name lookups come from there.
 */
#pragma once

#include "ks_firmware_loader/src/text/enum_table.h"

#include <QString>

namespace ks {

// The steps of a microphone's update, in order.
enum class MicrophoneUpdateStep {
    running,
    updateMode,
    downloading,
    failure,
};

// The rows supply enumText and enumFromName; their count must stay equal to the array size, 4.
template <>
struct EnumTable<MicrophoneUpdateStep> {
    static constexpr const char *type = "MicrophoneUpdateStep";
    static constexpr std::array<EnumEntry<MicrophoneUpdateStep>, 4> entries{{
        {MicrophoneUpdateStep::running, "running"},
        {MicrophoneUpdateStep::updateMode, "updateMode"},
        {MicrophoneUpdateStep::downloading, "downloading"},
        {MicrophoneUpdateStep::failure, "failure"},
    }};
};

// "MicrophoneUpdateStep.<name>".
inline QString toString(MicrophoneUpdateStep step) { return enumText(step); }

} // namespace ks

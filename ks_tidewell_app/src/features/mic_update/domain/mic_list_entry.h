#pragma once

#include "ks_tidewell_app/src/features/mic_update/domain/mic_short_info.h"

#include <QString>

namespace tidewell {

// One microphone of the found list and the serial port on which it answered.
struct MicListEntry {
    MicShortInfo info;
    QString portName;

    bool operator==(const MicListEntry &) const = default;
};

} // namespace tidewell

#pragma once

#include "ks_firmware_loader/src/logging/logger.h"

#include <QString>
#include <Qt>

namespace tidewell {

// The keys that, held together, show the microphone's service console: modifier keys (either
// hand's) and one letter. Written as "+"-joined names, any case, from "ctrl", "alt", "shift",
// "super" and one letter A to Z: "ctrl+alt+super+K".
struct ConsoleKeyChord {
    Qt::KeyboardModifiers modifiers;
    Qt::Key letter = Qt::Key_K;

    // A text that is no such chord gives the default chord and one WARNING on the logger.
    static ConsoleKeyChord parse(const QString &text, ks::Logger &logger);

    bool operator==(const ConsoleKeyChord &) const = default;
};

} // namespace tidewell

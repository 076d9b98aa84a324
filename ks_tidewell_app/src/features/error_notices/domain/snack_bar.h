#pragma once

#include <QString>

#include <chrono>

namespace tidewell {

// A short message at the bottom of the window, shown for a while and then gone.
struct SnackBar {
    QString message;
    // A colour as QML reads it ("#rrggbb" or a name).
    QString background;
    std::chrono::milliseconds displayTime;
};

} // namespace tidewell

#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace tidewell {

// A button on a snack bar, such as "Copy path".
struct SnackBarAction {
    QString label;
    std::function<void()> onPressed;
};

// A short message at the bottom of the window, shown for a while and then gone.
struct SnackBar {
    static inline const QString kDefaultBackground = QStringLiteral("#323232");
    static inline const QString kDefaultTextColor = QStringLiteral("#FFFFFF");

    QString message;
    // Colours as QML reads them ("#rrggbb" or a name).
    QString background = kDefaultBackground;
    std::chrono::milliseconds displayTime{4000};
    QString textColor = kDefaultTextColor;
    std::optional<SnackBarAction> action = std::nullopt;
};

} // namespace tidewell

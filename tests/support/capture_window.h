#pragma once

#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QString>

namespace testing_support {

// Saves the window as <KS_SCREENSHOT_DIR>/<name>.png for the reviewer, only when that variable
// is set (scripts/screenshots sets it); CI runs write nothing. False when saving failed.
inline bool captureWindow(QQuickWindow &window, const QString &name) {
    const QString folder = qEnvironmentVariable("KS_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        return true;
    }
    QDir().mkpath(folder);
    return window.grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace testing_support

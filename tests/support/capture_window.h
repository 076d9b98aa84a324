#pragma once

#include "wait_until.h"

#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QString>

#include <algorithm>
#include <chrono>

namespace testing_support {

// A popup is shown but not yet opened while it fades in, and while it fades out.
inline bool popupsSettled(const QQuickWindow &window) {
    const QList<QObject *> objects = window.findChildren<QObject *>();
    return std::none_of(objects.begin(), objects.end(), [](const QObject *object) {
        return object->inherits("QQuickPopup") && object->property("visible").toBool() &&
               !object->property("opened").toBool();
    });
}

// Saves the window as <KS_SCREENSHOT_DIR>/<name>.png for the reviewer, only when that variable
// is set (scripts/screenshots sets it); CI runs write nothing. A dialog still fading in would
// show the window through it, so the picture waits until every popup has finished its
// transition. False when they never did or saving failed.
inline bool captureWindow(QQuickWindow &window, const QString &name) {
    if (!waitUntil([&window] { return popupsSettled(window); }, std::chrono::seconds(10))) {
        return false;
    }
    const QString folder = qEnvironmentVariable("KS_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        return true;
    }
    QDir().mkpath(folder);
    return window.grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace testing_support

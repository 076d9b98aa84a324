#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

namespace tidewell {

// Loads the application window into the engine; null when the QML failed to load.
QQuickWindow *loadMainWindow(QQmlApplicationEngine &engine);

} // namespace tidewell

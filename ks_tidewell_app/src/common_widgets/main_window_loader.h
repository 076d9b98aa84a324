#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

namespace tidewell {

class ProviderContainer;

// Loads the application window into the engine, after making the container the engine's
// ProviderScope (so the view models QML creates reach the holders) and loading the bundled
// fonts, installs its message area in the navigator key of the container's AppKeyRepo and shows it
// sized and placed for its screen; null when the QML failed to load.
QQuickWindow *loadMainWindow(QQmlApplicationEngine &engine, ProviderContainer &container);

} // namespace tidewell

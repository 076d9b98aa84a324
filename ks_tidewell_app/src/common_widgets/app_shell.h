#pragma once

#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <QPointer>
#include <QQuickWindow>

#include <memory>

class QQmlApplicationEngine;

namespace tidewell {

// The user interface as start-up hands it over: the root scope of state holders (no overrides)
// holding the crash-report client's interaction wrapper, which holds MyApp.
class AppShell {
public:
    AppShell();
    ~AppShell();

    // The application runner: loads the window. Fails with StateError when its QML does not load.
    void start();

    // Null until start() has run, and after the window is gone.
    QQuickWindow *window() const { return window_.data(); }
    ProviderContainer &container() { return container_; }

    AppShell(const AppShell &) = delete;
    AppShell &operator=(const AppShell &) = delete;

private:
    // First, so the screens (inside the engine) are gone before the holders they watch.
    ProviderContainer container_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QPointer<QQuickWindow> window_;
};

} // namespace tidewell

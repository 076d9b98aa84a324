/*
 * Builds the user interface. The constructor makes the QML engine. start() loads the main window
 * into it with the shell's container, fails when no window comes back, then attaches a
 * UserInteractionWrapper with the crash-report client to the window.
 */
#include "ks_tidewell_app/src/common_widgets/app_shell.h"

#include "ks_tidewell_app/src/common_widgets/main_window_loader.h"
#include "ks_tidewell_app/src/common_widgets/user_interaction_wrapper.h"
#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace tidewell {

AppShell::AppShell() : engine_(std::make_unique<QQmlApplicationEngine>()) {}

AppShell::~AppShell() = default;

void AppShell::start() {
    window_ = loadMainWindow(*engine_, container_);
    // Null when MyApp.qml gave no root objects or its last root object is not a QQuickWindow.
    if (window_ == nullptr) {
        throw ks::StateError(QStringLiteral("The window could not be loaded"));
    }
    // Owned by the window.
    new UserInteractionWrapper(*window_, CrashReporter::client());
}

} // namespace tidewell

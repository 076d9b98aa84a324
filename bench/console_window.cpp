/*
 * Builds a standalone QML window holding the microphone console, wired to a given target through a
 * provider container installed on the engine. The constructor forces the console state on, hands
 * the target to the connection repository, loads the window and checks that loading it added a
 * stream listener on the target. The destructor clears the connection again before the members go
 * away.
 */
#include "console_window.h"

#include "ks_tidewell_app/src/common_widgets/bridge/provider_scope.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/console_state.h"

#include <QFontDatabase>
#include <QQuickWindow>
#include <QTest>

#include <stdexcept>

namespace {

const QByteArray kConsoleWindow = R"(
import QtQuick
import Tidewell
Window {
    width: 360
    height: 560
    visible: true
    MicConsoleWidget {
        anchors.fill: parent
    }
}
)";

} // namespace

ConsoleWindow::ConsoleWindow(const std::shared_ptr<ks::MicTarget> &target) {
    QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/RobotoMono/RobotoMono-Regular.ttf"));
    // Installed before loadData, since the QML objects are created during the load.
    tidewell::ProviderScope::install(engine_, container_);
    container_.read(tidewell::consoleStateProvider)->setState(true);
    auto connection = std::make_shared<tidewell::MicConnection>(tidewell::MicConnection{target, tidewell::MicInfo{}});
    container_.read(tidewell::micConnectionRepoProvider)->set(std::move(connection), ks::Subscription());
    // Whether the target already had a listener; the check after loading needs this false, so that
    // a listener found then comes from the console.
    const bool listening = target->stream().hasListener();
    engine_.loadData(kConsoleWindow);
    const auto roots = engine_.rootObjects();
    // The window is the last root object; an empty list or a root that is not a window both count
    // as a load failure.
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constLast());
    if (window == nullptr || !QTest::qWaitForWindowExposed(window)) {
        throw std::runtime_error("the console window did not load or was not exposed");
    }
    if (listening || !target->stream().hasListener()) {
        throw std::runtime_error("the console does not listen to the microphone");
    }
}

ConsoleWindow::~ConsoleWindow() {
    // The connection holder would close the target, which belongs to the benchmark.
    container_.read(tidewell::micConnectionRepoProvider)->set(nullptr, ks::Subscription());
}

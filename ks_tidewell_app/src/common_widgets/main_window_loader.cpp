/*
 * Brings up the main window. Bundled fonts are registered once per process, and the container is
 * installed as the engine's ProviderScope. A SnackBarHost is handed to MyApp.qml as its
 * snackBarHost initial property before loading. Once a window exists, the host moves under it, is
 * installed in the app key, and the window is shown placed for its screen.
 */
#include "ks_tidewell_app/src/common_widgets/main_window_loader.h"

#include "ks_tidewell_app/src/common_widgets/bridge/provider_scope.h"
#include "ks_tidewell_app/src/common_widgets/window_placement.h"

#include "ks_tidewell_app/src/features/error_notices/data/app_key_repo.h"
#include "ks_tidewell_app/src/features/error_notices/presentation/snack_bar_host.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <QFontDatabase>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

namespace tidewell {

namespace {
const QUrl mainWindowUrl(QStringLiteral("qrc:/Tidewell/MyApp.qml"));

const char *const kBundledFonts[] = {
    ":/assets/fonts/NotoSans/NotoSans-Regular.ttf",
    ":/assets/fonts/NotoSans/NotoSans-Bold.ttf",
    ":/assets/fonts/MaterialIcons/MaterialIcons-Regular.ttf",
    ":/assets/fonts/RobotoMono/RobotoMono-Regular.ttf",
};

// The window's fonts come from the program's resources, not from what the system has installed.
void loadBundledFonts() {
    // The static initializer runs the loop on the first call only, so a later engine adds no fonts
    // twice. A font that fails is warned about and the rest still load.
    static const bool loaded = [] {
        for (const char *font : kBundledFonts) {
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(font)) < 0) {
                qWarning("The bundled font %s could not be loaded", font);
            }
        }
        return true;
    }();
    Q_UNUSED(loaded);
}

} // namespace

QQuickWindow *loadMainWindow(QQmlApplicationEngine &engine, ProviderContainer &container) {
    loadBundledFonts();
    // Installed before load, since each view model looks up this scope in classBegin() as QML
    // creates it.
    ProviderScope::install(engine, container);
    auto *messageArea = new SnackBarHost(&engine);
    engine.setInitialProperties({{QStringLiteral("snackBarHost"), QVariant::fromValue<QObject *>(messageArea)}});
    engine.load(mainWindowUrl);
    const auto roots = engine.rootObjects();
    // Only the last root object is taken as the window. When the load fails, the host stays
    // parented to the engine.
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constLast());
    if (window == nullptr) {
        return nullptr;
    }
    // The message area goes with its window.
    messageArea->setParent(window);
    container.read(appKeyRepoProvider)->key()->install(messageArea);
    showPlaced(*window);
    return window;
}

} // namespace tidewell

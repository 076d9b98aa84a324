#include "ks_tidewell_app/src/common_widgets/main_window_loader.h"

#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QUrl>

// The module is linked statically; this makes the engine find its plugin.
Q_IMPORT_QML_PLUGIN(TidewellPlugin)

namespace tidewell {

namespace {
const QUrl mainWindowUrl(QStringLiteral("qrc:/Tidewell/MyApp.qml"));
} // namespace

QQuickWindow *loadMainWindow(QQmlApplicationEngine &engine) {
    engine.load(mainWindowUrl);
    const auto roots = engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constLast());
}

} // namespace tidewell

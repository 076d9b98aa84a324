#include "ks_tidewell_app/src/common_widgets/bridge/provider_scope.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>

// The module is linked statically; this makes every engine with a scope find its plugin, the
// window's as well as a Qt Quick Test's.
Q_IMPORT_QML_PLUGIN(TidewellPlugin)

namespace tidewell {

namespace {
const char *const kScopeProperty = "tidewellProviderScope";
} // namespace

ProviderScope::ProviderScope(QQmlEngine &engine, ProviderContainer &container)
    : QObject(&engine), container_(container) {}

ProviderScope &ProviderScope::install(QQmlEngine &engine, ProviderContainer &container) {
    delete of(&engine);
    auto *scope = new ProviderScope(engine, container);
    // The module's qmldir is at qrc:/Tidewell/, so "import Tidewell" finds its QML files too.
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setProperty(kScopeProperty, QVariant::fromValue<QObject *>(scope));
    return *scope;
}

ProviderScope *ProviderScope::of(const QObject *object) {
    const QQmlEngine *engine = qobject_cast<const QQmlEngine *>(object);
    if (engine == nullptr && object != nullptr) {
        engine = qmlEngine(object);
    }
    if (engine == nullptr) {
        return nullptr;
    }
    return qobject_cast<ProviderScope *>(engine->property(kScopeProperty).value<QObject *>());
}

} // namespace tidewell

#pragma once

#include <QObject>

class QQmlEngine;

namespace tidewell {

class ProviderContainer;

// Makes the state holders reachable from the C++ types that QML creates: one scope per engine,
// owned by it, installed before the first component loads.
class ProviderScope : public QObject {
    Q_OBJECT

public:
    // Replaces the engine's scope, if it had one, and lets the engine "import Tidewell". A Qt
    // Quick Test calls it from qmlEngineAvailable with a container of its own.
    static ProviderScope &install(QQmlEngine &engine, ProviderContainer &container);
    // The scope of the engine that made the object; null for an object no engine made or an
    // engine without a scope.
    static ProviderScope *of(const QObject *object);

    ProviderContainer &container() const { return container_; }

private:
    ProviderScope(QQmlEngine &engine, ProviderContainer &container);

    ProviderContainer &container_;
};

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/controller_state.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The QML face of MicScanController.
class MicScanControllerState : public ControllerState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MicScanControllerState(QObject *parent = nullptr);

    Q_INVOKABLE void scan();
};

// The QML face of MicConnectionController.
class MicConnectionControllerState : public ControllerState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MicConnectionControllerState(QObject *parent = nullptr);

    // A port chosen by hand.
    Q_INVOKABLE void connectPort(const QString &port);
    // A found microphone: scanned holds the fields of its MicShortInfo by name.
    Q_INVOKABLE void connectScanned(const QString &port, const QVariantMap &scanned);
    Q_INVOKABLE void disconnect();
};

// The QML face of MicNameController. finished() follows every set(), failed or not.
class MicNameControllerState : public ControllerState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MicNameControllerState(QObject *parent = nullptr);

    Q_INVOKABLE void set(const QString &name);

signals:
    void finished(const QString &name);
};

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tidewell {

// A found microphone's Locate: opens its own target on the row's port, beeps and runs the LED
// test, then closes the target. The run owns the target and closes it on every path, also when
// the row is gone by then; the row shows busy while its port's Locate runs. Failures are not
// shown; the bridge logs them.
class MicLocator : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    static inline const QString kFailurePrefix = QStringLiteral("micConnect_widget: LocateBtn: ");

    explicit MicLocator(QObject *parent = nullptr) : ViewModel(parent) {}

    const QString &port() const { return port_; }
    void setPort(const QString &port);
    bool busy() const;

    Q_INVOKABLE void locate();

signals:
    void changed();

protected:
    void watch(ProviderContainer &container) override;

private:
    QString port_;
};

} // namespace tidewell

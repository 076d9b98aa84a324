#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The transfer ring: no value until the first event; then the last percentage a progress event
// gave (0 until one comes), kept through status events and errors.
class MicUpdateProgressModel : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
    // 0 to 1.
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    // "42.5%".
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)

public:
    explicit MicUpdateProgressModel(QObject *parent = nullptr) : ViewModel(parent) {}

    bool waiting() const { return waiting_; }
    double fraction() const { return lastPercent_ / 100.0; }
    QString percentText() const { return QString::number(lastPercent_, 'f', 1) + u'%'; }

signals:
    void changed();

protected:
    void watch(ProviderContainer &container) override;

private:
    void follow(ProviderContainer &container);

    bool waiting_ = true;
    double lastPercent_ = 0;
};

} // namespace tidewell

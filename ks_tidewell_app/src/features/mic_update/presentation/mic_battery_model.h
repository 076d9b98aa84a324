#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"
#include "ks_tidewell_app/src/features/mic_update/domain/battery_level.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The connected microphone's battery level. A text the microphone should never report reads as
// unknown, with one WARNING per connection record, instead of failing the panel.
class MicBatteryModel : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    // "good", "low", "veryLow" or "unknown".
    Q_PROPERTY(QString level READ level NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    explicit MicBatteryModel(QObject *parent = nullptr) : ViewModel(parent) {}

    QString level() const;
    QString text() const;

signals:
    void changed();

protected:
    void watch(ProviderContainer &container) override;

private:
    void readLevel();

    BatteryLevel level_ = BatteryLevel::unknown;
};

} // namespace tidewell

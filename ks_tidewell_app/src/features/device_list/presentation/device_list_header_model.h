#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The panel's heading: how many of the shown devices are highlighted. Hidden devices are not
// counted.
class DeviceListHeaderModel : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit DeviceListHeaderModel(QObject *parent = nullptr);

    QString text() const { return text_; }

signals:
    void textChanged();

protected:
    void watch(ProviderContainer &container) override;

private:
    void readCounts();

    QString text_;
};

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"

#include <QtQml/qqmlregistration.h>

namespace tidewell {

// Whether the table has no row at all, so the panel says "No data" under it.
class DevicesListModel : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

public:
    explicit DevicesListModel(QObject *parent = nullptr);

    bool empty() const { return empty_; }

signals:
    void emptyChanged();

protected:
    void watch(ProviderContainer &container) override;

private:
    void readSplit();

    bool empty_ = true;
};

} // namespace tidewell

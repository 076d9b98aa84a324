#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The found microphones, read when asked (the connect view reads them once per build).
class MicListModel : public ViewModel {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MicListModel(QObject *parent = nullptr) : ViewModel(parent) {}

    // One map per entry, in list order: name, model, productName, version, pid, ipei, port.
    Q_INVOKABLE QVariantList entries() const;
    Q_INVOKABLE void clear() const;

protected:
    void watch(ProviderContainer &) override {}
};

} // namespace tidewell

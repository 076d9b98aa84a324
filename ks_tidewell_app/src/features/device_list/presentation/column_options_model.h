#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_data_field.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tidewell {

// "Show Column": a working copy of the shown fields, changed by the ticks and stored by "Apply".
class ColumnOptionsModel : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    // One map per optional field, in the table's order: field, title. Fixed, so the dialog's rows
    // are made once.
    Q_PROPERTY(QVariantList options READ options CONSTANT)
    // The names of the fields in the working list.
    Q_PROPERTY(QStringList shownFields READ shownFields NOTIFY shownFieldsChanged)

public:
    explicit ColumnOptionsModel(QObject *parent = nullptr);

    QVariantList options() const;
    QStringList shownFields() const;

    // Takes the working list afresh from the shown columns.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void setShown(const QString &field, bool shown);
    // Stores the working list as the column choice, then says applied(). The fixed fields are
    // added when missing: the dialog has no row to bring them back.
    Q_INVOKABLE void apply();

signals:
    void shownFieldsChanged();
    void applied();

protected:
    void watch(ProviderContainer &container) override;

private:
    QList<DeviceDataField> working_;
};

} // namespace tidewell

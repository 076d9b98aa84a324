#pragma once

#include "ks_tidewell_app/src/features/device_list/domain/device_data_field.h"
#include "ks_tidewell_app/src/features/device_list/presentation/device_table_row.h"
#include "ks_tidewell_app/src/features/device_list/presentation/shown_store_read.h"

#include <QAbstractListModel>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace tidewell {

// The device table's rows: highlighted devices first, then the others. Rows are matched by
// identity (mac and school) and updated, moved, inserted or removed one by one, never reset, so
// a row's delegate (a name cell's spinner, a live progress cell) survives every publication.
class DeviceTableModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by DeviceTableState")

public:
    enum Role {
        keyRole = Qt::UserRole + 1,
        highlightedRole,
        statusRole,
        nameRole,
        ipRole,
        cellsRole,
        cfgVerTextRole,
        cfgVerDevelopmentRole,
        renamableRole,
        selectedRole,
        selectableRole,
        renamingRole,
    };

    explicit DeviceTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Brings the rows to the order given; a kept row is told of a change when its record was
    // replaced, its group changed or changedInPlace says its record changed. Ticks are read
    // again afterwards.
    void apply(std::vector<DeviceTableRow> next, const std::function<bool(const DeviceDB &)> &changedInPlace);

    // Where a row's tick comes from: the selection, never the row's box.
    void setSelectedTest(std::function<bool(const DeviceDB &)> isSelected) { isSelected_ = std::move(isSelected); }
    // Whether highlighted rows take a tick now; repaints every row's box.
    void setSelectable(bool selectable);
    // Reads every row's tick from the selection again and repaints the rows whose tick changed.
    void refreshTicks();
    bool anyHighlighted() const;

    // A rename in progress is kept here, not in the row's delegate, so it outlives the delegate.
    void setRenaming(const QString &key, bool renaming);

    // Repaints the row showing that device, if any.
    void deviceChanged(const QString &key);

    const std::vector<DeviceTableRow> &rows() const { return rows_; }
    int rowOf(const QString &key) const;

private:
    QVariantMap cellTexts(const DeviceDB &device) const;
    // Empty when the store read behind it fails.
    QString cellText(DeviceDataField field, const DeviceDB &device) const;
    void replaceRow(int row, DeviceTableRow next, const std::function<bool(const DeviceDB &)> &changedInPlace);
    void moveRow(int from, int to);
    void tellChanged(int first, int last, const QList<int> &roles = {});
    bool ticks(const DeviceTableRow &row) const;

    std::vector<DeviceTableRow> rows_;
    std::function<bool(const DeviceDB &)> isSelected_;
    bool selectable_ = false;
    QSet<QString> renaming_;
    // The rows whose tick is drawn, so that a change of the selection repaints only those it changed.
    QSet<QString> ticked_;
    // The School ID cell reads the device's school from the store when first shown.
    mutable ShownStoreRead shownReads_;
};

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_list_column_definition.h"
#include "ks_tidewell_app/src/features/device_list/presentation/device_table_model.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tidewell {

class DeviceListService;

// The device table: its columns, its sort and its rows, rebuilt in place whenever the list, the
// filter, the column choice or a chosen file changes. Built, it reads the stored devices and the
// stored column choice.
class DeviceTableState : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tidewell::DeviceTableModel *rows READ rows CONSTANT)
    // One map per shown column: field, title, width, fixedWidth, sortable.
    Q_PROPERTY(QVariantList columns READ columns NOTIFY columnsChanged)
    // The sorted column's index ("Status" is 0), or -1 when no shown column is sorted.
    Q_PROPERTY(int sortIndex READ sortIndex NOTIFY columnsChanged)
    Q_PROPERTY(bool ascending READ ascending NOTIFY columnsChanged)
    // Whether the tick column shows: while a firmware or configuration file is chosen and at least
    // one row is highlighted.
    Q_PROPERTY(bool selectable READ selectable NOTIFY selectionChanged)
    // The heading box: Qt.Unchecked, Qt.PartiallyChecked or Qt.Checked.
    Q_PROPERTY(int headingCheckState READ headingCheckState NOTIFY selectionChanged)

public:
    explicit DeviceTableState(QObject *parent = nullptr);

    DeviceTableModel *rows() { return &model_; }
    QVariantList columns() const { return columns_; }
    int sortIndex() const { return sortIndex_.value_or(-1); }
    bool ascending() const { return ascending_; }
    bool selectable() const { return selectable_; }
    int headingCheckState() const;

    // A click on a sortable heading: the same column flips, another sorts ascending.
    Q_INVOKABLE void sortBy(int index);
    // Ticks or clears one highlighted row.
    Q_INVOKABLE void toggleRow(int row, bool value);
    // Ticks every selectable row unless all are ticked, then clears them all.
    Q_INVOKABLE void toggleAll();
    // Renames the row's device on the device; the row shows a spinner until it is done, also
    // when the list is published meanwhile.
    Q_INVOKABLE void rename(const QString &key, const QString &name);
    // Opens "http://<address>/" in the browser.
    Q_INVOKABLE void openDevicePage(const QString &address);

signals:
    void columnsChanged();
    void selectionChanged();

protected:
    void watch(ProviderContainer &container) override;

private:
    void build();
    void createColumns();
    void createRows();
    void readSelectable();
    // Draws the ticks and the heading box from the selection.
    void showSelection();
    void setRowSelected(const DeviceTableRow &row, bool value);
    DeviceListService &service() const;
    int highlightedPosition(const DeviceTableRow &row) const;

    std::optional<DeviceDataField> sortField_;
    std::optional<int> sortIndex_;
    bool ascending_ = true;
    QList<DeviceListColumnDefinition> currentColumns_;
    QVariantList columns_;
    bool fileChosen_ = false;
    bool selectable_ = false;
    bool togglingAll_ = false;
    DeviceTableModel model_;
};

} // namespace tidewell

/*
 * Holds the device table's rows as a QML list model and changes them with single insert, move,
 * remove and dataChanged signals. apply takes each new publication. The tick set, the renaming set
 * and the selectable flag live beside the rows and reach QML as roles, so they can change without
 * touching the row records. Cell texts are computed on demand in data, through shownReads_.
 */
#include "ks_tidewell_app/src/features/device_list/presentation/device_table_model.h"

#include "ks_tidewell_app/src/features/device_list/presentation/config_version_text.h"
#include "ks_tidewell_app/src/utils/loggers.h"

#include "ks_firmware_loader/src/text/enum_table.h"

#include <QHash>

#include <algorithm>

namespace tidewell {

namespace {

// Puts the key in or takes it out; false when it already was as wanted.
bool setMembership(QSet<QString> &keys, const QString &key, bool member) {
    // Returning false when nothing changes lets callers skip the dataChanged signal.
    if (member == keys.contains(key)) {
        return false;
    }
    if (member) {
        keys.insert(key);
    } else {
        keys.remove(key);
    }
    return true;
}

} // namespace

DeviceTableModel::DeviceTableModel(QObject *parent) : QAbstractListModel(parent), shownReads_(presentationLogger()) {}

int DeviceTableModel::rowCount(const QModelIndex &parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QHash<int, QByteArray> DeviceTableModel::roleNames() const {
    return {{keyRole, "key"},
            {highlightedRole, "highlighted"},
            {statusRole, "status"},
            {nameRole, "name"},
            {ipRole, "ip"},
            {cellsRole, "cells"},
            {cfgVerTextRole, "cfgVerText"},
            {cfgVerDevelopmentRole, "cfgVerDevelopment"},
            {renamableRole, "renamable"},
            {selectedRole, "selected"},
            {selectableRole, "selectable"},
            {renamingRole, "renaming"}};
}

QVariant DeviceTableModel::data(const QModelIndex &index, int role) const {
    // Guards a stale index, such as one QML still holds after rows were removed.
    if (!index.isValid() || index.row() >= int(rows_.size())) {
        return {};
    }
    const DeviceTableRow &row = rows_[std::size_t(index.row())];
    const DeviceDB &device = *row.device;
    switch (role) {
    case keyRole:
        return row.key();
    case highlightedRole:
        return row.highlighted;
    case statusRole:
        return ks::enumName(device.status);
    case nameRole:
        return device.name;
    case ipRole:
        return device.ip.toString();
    case cellsRole:
        return cellTexts(device);
    case cfgVerTextRole:
        // Each of the two config-version roles computes ConfigVersionText afresh from cfgVer.
        return ConfigVersionText::of(device.cfgVer).text;
    case cfgVerDevelopmentRole:
        return ConfigVersionText::of(device.cfgVer).development;
    case renamableRole:
        return device.renameApi.has_value();
    case selectedRole:
        return ticked_.contains(row.key());
    case selectableRole:
        // A tick box is offered only on highlighted rows, and only while the table as a whole is
        // selectable.
        return row.highlighted && selectable_;
    case renamingRole:
        return renaming_.contains(row.key());
    default:
        return {};
    }
}

QVariantMap DeviceTableModel::cellTexts(const DeviceDB &device) const {
    QVariantMap cells;
    // One entry per enum value, keyed by the value's name, so QML can pick a cell by a column's
    // field name whether or not that column is shown.
    for (const auto &entry : ks::EnumTable<DeviceDataField>::entries) {
        cells.insert(ks::enumName(entry.value), cellText(entry.value, device));
    }
    return cells;
}

// A failed read is the school's, whichever rows show it: it is logged once per school and column.
QString DeviceTableModel::cellText(DeviceDataField field, const DeviceDB &device) const {
    return shownReads_.text([&] { return valueToString(field, device); },
                            [&] {
                                return QStringLiteral("the device table's \"%1\" of school %2")
                                    .arg(label(field))
                                    .arg(device.school.targetId());
                            });
}

int DeviceTableModel::rowOf(const QString &key) const {
    // Linear search over the rows; -1 means the device is not shown.
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (rows_[row].key() == key) {
            return int(row);
        }
    }
    return -1;
}

void DeviceTableModel::apply(std::vector<DeviceTableRow> next,
                             const std::function<bool(const DeviceDB &)> &changedInPlace) {
    QSet<QString> wanted;
    for (const DeviceTableRow &row : next) {
        wanted.insert(row.key());
    }
    // Removals run from the end, so an erase never shifts the indices still to visit. A removed
    // row's tick is dropped with it.
    for (int row = int(rows_.size()) - 1; row >= 0; --row) {
        if (!wanted.contains(rows_[std::size_t(row)].key())) {
            beginRemoveRows(QModelIndex(), row, row);
            ticked_.remove(rows_[std::size_t(row)].key());
            rows_.erase(rows_.begin() + row);
            endRemoveRows();
        }
    }
    // Example: rows A,B,C and next C,A,D. The removal pass leaves A,C. At 0, C is found at 1 and
    // moved up, giving C,A. At 1, A matches and is replaced in place. At 2, D is missing and is
    // inserted.
    for (std::size_t row = 0; row < next.size(); ++row) {
        const int at = int(row);
        const QString key = next[row].key();
        // After the removal pass, rows_ holds only keys that are in next, and the positions before
        // at already match next, so a kept row that is out of place is found after at.
        if (row >= rows_.size() || rows_[row].key() != key) {
            const int from = rowOf(key);
            if (from < 0) {
                beginInsertRows(QModelIndex(), at, at);
                rows_.insert(rows_.begin() + at, next[row]);
                endInsertRows();
                // An inserted row is new to QML, so it needs no change notice.
                continue;
            }
            moveRow(from, at);
        }
        replaceRow(at, std::move(next[row]), changedInPlace);
    }
    refreshTicks();
}

void DeviceTableModel::moveRow(int from, int to) {
    // From apply, to always lies above from, which is how beginMoveRows reads a destination for a
    // move towards the top.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to);
    DeviceTableRow moved = std::move(rows_[std::size_t(from)]);
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + to, std::move(moved));
    endMoveRows();
}

void DeviceTableModel::replaceRow(int row, DeviceTableRow next,
                                  const std::function<bool(const DeviceDB &)> &changedInPlace) {
    DeviceTableRow &shown = rows_[std::size_t(row)];
    // A row counts as changed when its record pointer differs, its group differs, or the caller
    // reports an in-place edit of the same record. With an empty changedInPlace, only the first
    // two checks count.
    const bool changed = shown.device != next.device || shown.highlighted != next.highlighted ||
                         (changedInPlace && changedInPlace(*next.device));
    shown = std::move(next);
    if (changed) {
        // An empty role list tells views that any role of the row may have changed.
        tellChanged(row, row);
    }
}

void DeviceTableModel::setSelectable(bool selectable) {
    if (selectable != selectable_) {
        selectable_ = selectable;
        // With no rows, last is -1 and tellChanged emits nothing.
        tellChanged(0, int(rows_.size()) - 1, {selectableRole});
    }
}

bool DeviceTableModel::ticks(const DeviceTableRow &row) const {
    // Until a test is set, no row is ticked.
    return row.highlighted && isSelected_ && isSelected_(*row.device);
}

void DeviceTableModel::refreshTicks() {
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (setMembership(ticked_, rows_[row].key(), ticks(rows_[row]))) {
            tellChanged(int(row), int(row), {selectedRole});
        }
    }
}

bool DeviceTableModel::anyHighlighted() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const DeviceTableRow &row) { return row.highlighted; });
}

void DeviceTableModel::setRenaming(const QString &key, bool renaming) {
    if (!setMembership(renaming_, key, renaming)) {
        return;
    }
    const int row = rowOf(key);
    // When the device is not shown, rowOf gives -1. The key still stays in renaming_ and
    // tellChanged skips the signal.
    tellChanged(row, row, {renamingRole});
}

void DeviceTableModel::deviceChanged(const QString &key) {
    const int row = rowOf(key);
    tellChanged(row, row);
}

void DeviceTableModel::tellChanged(int first, int last, const QList<int> &roles) {
    // Drops -1 rows and empty ranges, so callers can pass rowOf results unchecked.
    if (first >= 0 && first <= last) {
        emit dataChanged(index(first), index(last), roles);
    }
}

} // namespace tidewell

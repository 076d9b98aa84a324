/*
 * Keeps two parallel vectors, the schools and the QVariantMap each row shows, always of the same
 * length and order. show first removes rows whose ids are gone, then walks the new list and places
 * each school at its index by insert, move or repaint. Each step emits the matching model signals,
 * so views update row by row. refresh compares a freshly built map with the shown one and emits
 * dataChanged only when they differ.
 */
#include "ks_tidewell_app/src/features/discovery/presentation/school_rows_model.h"

#include <QSet>

namespace tidewell {

namespace {

QVariantMap valuesOf(const School &school) {
    return QVariantMap{{QStringLiteral("id"), school.id},
                       {QStringLiteral("name"), school.name},
                       {QStringLiteral("startAddress"), school.startAddress.toString()},
                       {QStringLiteral("endAddress"), school.endAddress.toString()},
                       {QStringLiteral("isSelected"), school.isSelected},
                       {QStringLiteral("devicesVisibleInList"), school.devicesVisibleInList}};
}

} // namespace

SchoolRowsModel::SchoolRowsModel(QObject *parent) : QAbstractListModel(parent) {}

int SchoolRowsModel::rowCount(const QModelIndex &parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(shown_.size());
}

QHash<int, QByteArray> SchoolRowsModel::roleNames() const { return {{schoolRole, "school"}}; }

QVariant SchoolRowsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(shown_.size()) || role != schoolRole) {
        return {};
    }
    return shown_[std::size_t(index.row())];
}

// A linear scan by id that returns -1 when the id is absent; both placement and refresh rely on
// it.
int SchoolRowsModel::rowOf(qint64 schoolId) const {
    for (std::size_t row = 0; row < schools_.size(); ++row) {
        if (schools_[row]->id == schoolId) {
            return int(row);
        }
    }
    return -1;
}

void SchoolRowsModel::removeMissing(const std::vector<SchoolPtr> &next) {
    QSet<qint64> wanted;
    for (const SchoolPtr &school : next) {
        wanted.insert(school->id);
    }
    // Walks backwards so that erasing a row leaves the indexes still to visit unchanged.
    for (int row = int(schools_.size()) - 1; row >= 0; --row) {
        if (!wanted.contains(schools_[std::size_t(row)]->id)) {
            beginRemoveRows(QModelIndex(), row, row);
            schools_.erase(schools_.begin() + row);
            shown_.erase(shown_.begin() + row);
            endRemoveRows();
        }
    }
}

void SchoolRowsModel::showAt(int row, const SchoolPtr &school) {
    const int from = rowOf(school->id);
    if (from < 0) {
        beginInsertRows(QModelIndex(), row, row);
        schools_.insert(schools_.begin() + row, school);
        shown_.insert(shown_.begin() + row, valuesOf(*school));
        endInsertRows();
        return;
    }
    // Rows before this one are in place already, so a moved school comes from further down.
    if (from != row) {
        // Qt takes the destination as the row before which the moved row lands. Because from is
        // greater than row here, row itself is that position. For example, moving from 4 to row 1
        // puts the school at 1 and shifts the old rows 1–3 down by one.
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), row);
        QVariantMap values = std::move(shown_[std::size_t(from)]);
        schools_.erase(schools_.begin() + from);
        shown_.erase(shown_.begin() + from);
        schools_.insert(schools_.begin() + row, school);
        shown_.insert(shown_.begin() + row, std::move(values));
        endMoveRows();
    }
    // Even without a move, the pointer is replaced by the new list's School for that id. refresh
    // then repaints only if its values differ from what the row shows.
    schools_[std::size_t(row)] = school;
    refresh(school->id);
}

void SchoolRowsModel::show(const std::vector<SchoolPtr> &schools) {
    removeMissing(schools);
    for (std::size_t row = 0; row < schools.size(); ++row) {
        showAt(int(row), schools[row]);
    }
}

void SchoolRowsModel::refresh(qint64 schoolId) {
    const int row = rowOf(schoolId);
    if (row < 0) {
        return;
    }
    QVariantMap next = valuesOf(*schools_[std::size_t(row)]);
    // Unchanged rows emit nothing, so a list that repeats the shown values causes no repaint.
    if (next != shown_[std::size_t(row)]) {
        shown_[std::size_t(row)] = std::move(next);
        emit dataChanged(index(row), index(row), {schoolRole});
    }
}

} // namespace tidewell

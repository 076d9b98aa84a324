#pragma once

#include "ks_tidewell_app/src/features/schools/domain/school.h"

#include <QAbstractListModel>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace tidewell {

// The school list's rows. Each new list from the store changes the rows in place (matched by
// school id: repainted, moved, inserted or removed one by one, never reset), so the view keeps
// where it was scrolled to.
class SchoolRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by SchoolListModel")

public:
    enum Role { schoolRole = Qt::UserRole + 1 };

    explicit SchoolRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void show(const std::vector<SchoolPtr> &schools);
    // Repaints the row of that school after its shown object was changed in place.
    void refresh(qint64 schoolId);

    const std::vector<SchoolPtr> &schools() const { return schools_; }

private:
    int rowOf(qint64 schoolId) const;
    void removeMissing(const std::vector<SchoolPtr> &next);
    void showAt(int row, const SchoolPtr &school);

    std::vector<SchoolPtr> schools_;
    // What each row shows, so that only rows whose school changed are repainted.
    std::vector<QVariantMap> shown_;
};

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/controller_state.h"
#include "ks_tidewell_app/src/features/discovery/presentation/school_rows_model.h"
#include "ks_tidewell_app/src/features/discovery/presentation/schools_watch.h"
#include "ks_tidewell_app/src/features/schools/domain/school.h"

#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The school list and its rows' actions. Shows the schools in the order the stream delivers them
// (none before the first list); its state is SchoolController's, which the rows watch through it.
// A row's action changes the shown School in place and stores it; the next list brings it back.
class SchoolListModel : public ControllerState {
    Q_OBJECT
    QML_ELEMENT
    // One row per school; its role "school" is a map: id, name, startAddress, endAddress,
    // isSelected, devicesVisibleInList.
    Q_PROPERTY(tidewell::SchoolRowsModel *rows READ rows CONSTANT)

public:
    explicit SchoolListModel(QObject *parent = nullptr);

    SchoolRowsModel *rows() { return &rows_; }

    // Each acts on the shown school with that id; an id no longer shown is ignored.
    Q_INVOKABLE void setSelected(qint64 schoolId, bool selected);
    Q_INVOKABLE void toggleVisibility(qint64 schoolId);
    Q_INVOKABLE void deleteSchool(qint64 schoolId);
    // Builds the add form anew with this school.
    Q_INVOKABLE void tap(qint64 schoolId);

protected:
    void watch(ProviderContainer &container) override;

private:
    SchoolPtr shown(qint64 schoolId) const;
    void store(SchoolPtr school);

    SchoolRowsModel rows_;
    SchoolsWatch schoolsWatch_;
};

} // namespace tidewell

/*
 * Connects the QML school list to the store and the controller. The schools watch feeds every
 * delivered list into the rows model. Each row action looks up the currently shown school by id,
 * changes it in place through SchoolRowActions, repaints its row and launches an update. Deleting
 * goes to SchoolController and tapping to the tapped-school provider.
 */
#include "ks_tidewell_app/src/features/discovery/presentation/school_list_model.h"

#include "ks_tidewell_app/src/features/discovery/presentation/school_controller.h"
#include "ks_tidewell_app/src/features/discovery/presentation/school_row_actions.h"
#include "ks_tidewell_app/src/features/discovery/presentation/school_tapped_provider.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <algorithm>

namespace tidewell {

SchoolListModel::SchoolListModel(QObject *parent)
    : ControllerState(watchedController(schoolControllerProvider), parent) {}

void SchoolListModel::watch(ProviderContainer &container) {
    ControllerState::watch(container);
    schoolsWatch_.start(container, [this](const std::vector<SchoolPtr> &schools) { rows_.show(schools); });
}

// Searches the rows' current schools, so an id that a newer list removed gives null and the
// callers do nothing.
SchoolPtr SchoolListModel::shown(qint64 schoolId) const {
    const std::vector<SchoolPtr> &schools = rows_.schools();
    const auto found = std::find_if(schools.begin(), schools.end(),
                                    [schoolId](const SchoolPtr &school) { return school->id == schoolId; });
    return found == schools.end() ? nullptr : *found;
}

void SchoolListModel::store(SchoolPtr school) {
    // Until the stored change comes back, the row shows the shown object as changed.
    rows_.refresh(school->id);
    // The update is launched, not awaited here, so the row already shows the change while it is
    // stored.
    launch([this, school] { return controller<SchoolController>().updateSchool(school); });
}

void SchoolListModel::setSelected(qint64 schoolId, bool selected) {
    if (const SchoolPtr school = shown(schoolId)) {
        // The action mutates the same shared School the row holds, which is why store can repaint
        // by id.
        SchoolRowActions::changeSelection(container(), *school, selected);
        store(school);
    }
}

void SchoolListModel::toggleVisibility(qint64 schoolId) {
    if (const SchoolPtr school = shown(schoolId)) {
        SchoolRowActions::toggleVisibility(container(), *school);
        store(school);
    }
}

void SchoolListModel::deleteSchool(qint64 schoolId) {
    if (const SchoolPtr school = shown(schoolId)) {
        // No row changes here; the row disappears only when the next list from the store lacks it.
        launch([this, school] { return controller<SchoolController>().deleteSchool(school); });
    }
}

void SchoolListModel::tap(qint64 schoolId) {
    if (const SchoolPtr school = shown(schoolId)) {
        // Setting the tapped state fires the form model's listener, which rebuilds the form with
        // this school.
        container().read(schoolTappedProvider)->setState(school);
    }
}

} // namespace tidewell

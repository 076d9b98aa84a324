#pragma once

#include "ks_tidewell_app/src/features/schools/domain/school.h"
#include "ks_tidewell_app/src/utils/controllers/action_controller.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include <QCoro/QCoroTask>

namespace tidewell {

// Adds, updates and deletes schools for the discovery panel. Each operation writes an INFO line
// before and after its work, the closing one whatever the outcome.
class SchoolController : public ActionController {
public:
    explicit SchoolController(ProviderContainer &container)
        : ActionController(container, QStringLiteral("schoolController")) {}

    QCoro::Task<> addSchool(SchoolPtr school);
    QCoro::Task<> updateSchool(SchoolPtr school);
    // Drops the school's devices from the selection, removes them from the list and the store,
    // then the school. Both steps run under the guard: a failed removal leaves the error state and
    // keeps the school.
    QCoro::Task<> deleteSchool(SchoolPtr school);
};

// Released when nothing watches it.
extern const Provider<SchoolController> schoolControllerProvider;

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/features/schools/domain/school.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

namespace tidewell {

// The school last tapped in the school list; null until the first tap, never reset.
using SchoolTapped = StateNotifier<SchoolPtr>;

// Kept for the whole run; the add form is built from it.
extern const Provider<SchoolTapped> schoolTappedProvider;

} // namespace tidewell

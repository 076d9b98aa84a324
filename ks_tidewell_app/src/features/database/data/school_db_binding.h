#pragma once

#include "ks_tidewell_app/src/features/database/data/store/entity_binding.h"
#include "ks_tidewell_app/src/features/database/domain/school_db.h"

namespace tidewell {

// How a `SchoolDB` is written to the store and read back.
const EntityBinding<SchoolDB> &schoolDBBinding();

} // namespace tidewell

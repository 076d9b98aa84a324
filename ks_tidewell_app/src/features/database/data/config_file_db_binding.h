#pragma once

#include "ks_tidewell_app/src/features/database/data/store/entity_binding.h"
#include "ks_tidewell_app/src/features/database/domain/config_file_db.h"

namespace tidewell {

// How a `ConfigFileDB` is written to the store and read back.
const EntityBinding<ConfigFileDB> &configFileDBBinding();

} // namespace tidewell

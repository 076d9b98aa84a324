#pragma once

#include "ks_tidewell_app/src/features/database/data/store/entity_binding.h"
#include "ks_tidewell_app/src/features/database/domain/device_db.h"

namespace tidewell {

// How a `DeviceDB` is written to the store and read back.
const EntityBinding<DeviceDB> &deviceDBBinding();

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/features/database/data/store/entity_binding.h"
#include "ks_tidewell_app/src/features/database/data/store/model_definition.h"
#include "ks_tidewell_app/src/features/database/domain/config_file_db.h"
#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/features/database/domain/school_db.h"

namespace tidewell {

// Entity and property ids of the model, for queries and relations.
namespace ConfigFileDB_ {
inline constexpr int entityId = 1;
inline constexpr int mac = 2;
} // namespace ConfigFileDB_

namespace DeviceDB_ {
inline constexpr int entityId = 2;
inline constexpr int mac = 2;
inline constexpr int schoolId = 10;
inline constexpr int dbIp = 11;
} // namespace DeviceDB_

namespace SchoolDB_ {
inline constexpr int entityId = 3;
} // namespace SchoolDB_

// The model the store is opened with (a persisted format: a store opens only with exactly these
// ids and uids), with the readers, writers and id accessors of its three entities.
struct ObjectBoxModel {
    ModelDefinition definition;
    const EntityBinding<SchoolDB> &schoolBinding;
    const EntityBinding<DeviceDB> &deviceBinding;
    const EntityBinding<ConfigFileDB> &configFileBinding;
};

const ObjectBoxModel &getObjectBoxModel();

} // namespace tidewell

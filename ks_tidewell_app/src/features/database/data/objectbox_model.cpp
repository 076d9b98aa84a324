/*
 * Builds the persisted model definition of the three entities, giving each property a fixed id and
 * uid, and pairs it once with the entity bindings. The index ids, relation target and last-used
 * ids set here must match what the store already holds. Property positions must match the column
 * order the bindings read and write.
 */
#include "ks_tidewell_app/src/features/database/data/objectbox_model.h"

#include "ks_tidewell_app/src/features/database/data/config_file_db_binding.h"
#include "ks_tidewell_app/src/features/database/data/device_db_binding.h"
#include "ks_tidewell_app/src/features/database/data/school_db_binding.h"

namespace tidewell {

namespace {

// Builds a property with no index; indexes and relation targets are set on the entity afterwards.
ModelProperty property(IdUid id, const char *name, PropertyType type, int flags = 0) {
    ModelProperty result;
    result.id = id;
    result.name = QString::fromLatin1(name);
    result.type = type;
    result.flags = flags;
    return result;
}

ModelEntity configFileEntity() {
    ModelEntity entity;
    entity.id = {ConfigFileDB_::entityId, 1236113418935313374ULL};
    entity.name = QStringLiteral("ConfigFileDB");
    entity.properties = {
        property({1, 7592498326221726083ULL}, "id", PropertyType::Long, PropertyFlags::id),
        property({2, 5803193193508141835ULL}, "mac", PropertyType::String),
        property({3, 6027924315131825547ULL}, "date", PropertyType::Date),
        property({4, 7708105321952203590ULL}, "dbFile", PropertyType::ByteVector),
    };
    // Position 1 is mac, indexed for the ends-with parameter of dbQueryCfgMac.
    entity.properties[1].endsWithIndex = true;
    entity.lastPropertyId = {4, 7708105321952203590ULL};
    return entity;
}

ModelEntity deviceEntity() {
    ModelEntity entity;
    entity.id = {DeviceDB_::entityId, 2794932780743876568ULL};
    entity.name = QStringLiteral("DeviceDB");
    entity.properties = {
        property({1, 1324927984036953964ULL}, "id", PropertyType::Long, PropertyFlags::id),
        property({2, 2390140024725327822ULL}, "mac", PropertyType::String, PropertyFlags::indexHash),
        property({3, 4178471311873888151ULL}, "name", PropertyType::String),
        property({4, 7978771641983452873ULL}, "type", PropertyType::String),
        property({5, 4357036713304834284ULL}, "fwVer", PropertyType::String),
        property({6, 7865829755688145583ULL}, "cfgVer", PropertyType::String),
        property({7, 4426741109090152796ULL}, "caclVer", PropertyType::String),
        property({8, 970952951428618693ULL}, "blVer", PropertyType::String),
        property({9, 6036152173866759742ULL}, "schoolRef", PropertyType::Long),
        property({10, 2874726269984178066ULL}, "schoolId", PropertyType::Relation,
                 PropertyFlags::indexed | PropertyFlags::indexPartialSkipZero),
        property({11, 2710234781565478186ULL}, "dbIp", PropertyType::Long, PropertyFlags::indexed),
    };
    // Positions 1, 9 and 10 are mac, schoolId and dbIp; each gets its own index id, numbered 1 to
    // 3 across the whole model.
    entity.properties[1].index = IdUid{1, 4519524580765616938ULL};
    entity.properties[1].endsWithIndex = true;
    entity.properties[9].index = IdUid{2, 6511064593430743928ULL};
    // schoolId holds a SchoolDB's id, which the device binding keeps as the relation's target id.
    entity.properties[9].relationTarget = QStringLiteral("SchoolDB");
    entity.properties[10].index = IdUid{3, 3093954666837536775ULL};
    // This is the last property's id and uid; a new property takes the next id and updates it.
    entity.lastPropertyId = {11, 2710234781565478186ULL};
    return entity;
}

ModelEntity schoolEntity() {
    ModelEntity entity;
    entity.id = {SchoolDB_::entityId, 6591221536269711037ULL};
    entity.name = QStringLiteral("SchoolDB");
    // schoolId is the SchoolDB id property, so a school's id is its key.
    entity.properties = {
        property({1, 2208533609798349526ULL}, "schoolId", PropertyType::Long, PropertyFlags::id),
        property({2, 8318380085030599868ULL}, "name", PropertyType::String),
        property({3, 6068486317050013075ULL}, "startIP", PropertyType::Long),
        property({4, 1215902388431921587ULL}, "endIP", PropertyType::Long),
        property({5, 1309891793958591ULL}, "isSelected", PropertyType::Bool),
        property({6, 6492216513867514297ULL}, "devicesVisibleInList", PropertyType::Bool),
    };
    entity.lastPropertyId = {6, 6492216513867514297ULL};
    return entity;
}

ModelDefinition definition() {
    ModelDefinition model;
    model.entities = {configFileEntity(), deviceEntity(), schoolEntity()};
    // Last ids name the highest in use: entity 3 is SchoolDB and index 3 is dbIp's. No standalone
    // relation exists, so the relation id is {0, 0}.
    model.lastEntityId = {3, 6591221536269711037ULL};
    model.lastIndexId = {3, 3093954666837536775ULL};
    model.lastRelationId = {0, 0};
    return model;
}

} // namespace

const ObjectBoxModel &getObjectBoxModel() {
    // Built on first call. The bindings are references to static objects, so the model can hold
    // them without copies.
    static const ObjectBoxModel model{definition(), schoolDBBinding(), deviceDBBinding(), configFileDBBinding()};
    return model;
}

} // namespace tidewell

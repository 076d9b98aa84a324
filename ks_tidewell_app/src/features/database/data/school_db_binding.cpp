/*
 * Maps a SchoolDB to a six-column row and back, storing booleans as 1 or 0. It binds the devices
 * relation to a lookup of devices whose schoolId matches.
 */
#include "ks_tidewell_app/src/features/database/data/school_db_binding.h"

#include "ks_tidewell_app/src/features/database/data/device_db_binding.h"
#include "ks_tidewell_app/src/features/database/data/objectbox_model.h"
#include "ks_tidewell_app/src/features/database/data/store/box.h"

namespace tidewell {

namespace {

// Column order follows the model's SchoolDB properties.
SqlRow write(const SchoolDB &school) {
    return {school.schoolId,
            school.name,
            school.startIP,
            school.endIP,
            qint64(school.isSelected ? 1 : 0),
            qint64(school.devicesVisibleInList ? 1 : 0)};
}

// Absent fields read as 0, "", 0, 0, false and false.
std::shared_ptr<SchoolDB> read(const RowReader &row, const std::weak_ptr<Store> &store) {
    auto school = std::make_shared<SchoolDB>();
    school->schoolId = row.integer(0);
    school->name = row.text(1).value_or(QString());
    school->startIP = row.integer(2);
    school->endIP = row.integer(3);
    // Any non-zero value reads as true, not just 1.
    school->isSelected = row.integer(4) != 0;
    school->devicesVisibleInList = row.integer(5) != 0;
    // The id is captured at read time and the store weakly, so later changes to schoolId do not
    // change which devices load.
    school->devices.bind([store, id = school->schoolId] {
        return Box<DeviceDB>(Store::locked(store), deviceDBBinding()).linkedNow(DeviceDB_::schoolId, id);
    });
    return school;
}

} // namespace

const EntityBinding<SchoolDB> &schoolDBBinding() {
    static const EntityBinding<SchoolDB> binding{
        SchoolDB_::entityId, [](const SchoolDB &school) { return school.schoolId; },
        [](SchoolDB &school, qint64 id) { school.schoolId = id; }, write, read};
    return binding;
}

} // namespace tidewell

/*
 * Maps a DeviceDB to an eleven-column row and back, in the order of the model's DeviceDB
 * properties. It binds the school relation so that the relation loads the school through a
 * SchoolDB box on the same store.
 */
#include "ks_tidewell_app/src/features/database/data/device_db_binding.h"

#include "ks_tidewell_app/src/features/database/data/objectbox_model.h"
#include "ks_tidewell_app/src/features/database/data/school_db_binding.h"
#include "ks_tidewell_app/src/features/database/data/store/box.h"

namespace tidewell {

namespace {

// An absent text is written as NULL, never as "".
SqlValue optionalText(const std::optional<QString> &text) { return text ? SqlValue(*text) : SqlValue(); }

SqlRow write(const DeviceDB &device) {
    return {device.id,        device.mac,
            device.name,      device.type,
            device.fwVer,     optionalText(device.cfgVer),
            device.caclVer,   optionalText(device.blVer),
            device.schoolRef, device.school.targetId(),
            device.dbIp()};
}

// Reads columns by the same positions write uses, so moving a column in one means moving it in the
// other and in the model.
std::shared_ptr<DeviceDB> read(const RowReader &row, const std::weak_ptr<Store> &store) {
    auto device = std::make_shared<DeviceDB>();
    device->id = row.integer(0);
    device->mac = row.text(1).value_or(QString());
    device->name = row.text(2).value_or(QString());
    device->type = row.text(3).value_or(QString());
    device->fwVer = row.text(4).value_or(QString());
    // cfgVer and blVer stay optional, so a NULL written for an absent text reads back as absent,
    // not as "".
    device->cfgVer = row.text(5);
    device->caclVer = row.text(6).value_or(QString());
    device->blVer = row.text(7);
    device->schoolRef = row.integer(8);
    device->school.setTargetId(row.integer(9));
    device->setDbIp(row.integer(10));
    // The lambda holds only the weak store, so a loaded device does not keep the store alive.
    device->school.bind(
        [store](qint64 id) { return Box<SchoolDB>(Store::locked(store), schoolDBBinding()).getNow(id); });
    return device;
}

} // namespace

const EntityBinding<DeviceDB> &deviceDBBinding() {
    static const EntityBinding<DeviceDB> binding{DeviceDB_::entityId, [](const DeviceDB &device) { return device.id; },
                                                 [](DeviceDB &device, qint64 id) { device.id = id; }, write, read};
    return binding;
}

} // namespace tidewell

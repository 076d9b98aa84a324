/*
 * Builds device records from scanned devices, converts ip to and from its stored number, and
 * compares and hashes records.
 */
#include "ks_tidewell_app/src/features/database/domain/device_db.h"

#include "ks_tidewell_app/src/utils/ipv4_extensions.h"

#include <QHash>

namespace tidewell {

std::shared_ptr<DeviceDB> DeviceDB::fromKSDevice(const ks::KSDevice &device) {
    // id stays 0, schoolRef stays -1 and status stays unknown; displayName and renameApi stay
    // empty.
    auto record = std::make_shared<DeviceDB>();
    record->ip = device.ip;
    record->name = device.name;
    record->mac = device.mac;
    record->type = device.type;
    record->fwVer = device.fwVer;
    record->cfgVer = device.cfgVer;
    record->caclVer = device.caclVer;
    record->blVer = device.blVer;
    record->hwdevtype = device.hwdevtype;
    return record;
}

qint64 DeviceDB::dbIp() const { return InternetAddressExtension::toInt(ip); }

void DeviceDB::setDbIp(qint64 value) { ip = IntExtension::toIPv4(value); }

bool DeviceDB::matches(const DeviceDB &other) const {
    // mac, status, displayName, hwdevtype and renameApi take no part.
    return ip == other.ip && name == other.name && type == other.type && fwVer == other.fwVer &&
           cfgVer == other.cfgVer && caclVer == other.caclVer && blVer == other.blVer && schoolRef == other.schoolRef;
}

size_t qHash(const DeviceDB &device, size_t seed) noexcept {
    // XOR of the two hashes: records equal by operator== have the same mac and schoolRef, so they
    // get the same hash.
    return ::qHash(device.schoolRef, seed) ^ ::qHash(device.mac, seed);
}

} // namespace tidewell

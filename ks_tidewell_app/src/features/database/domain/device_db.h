#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_status.h"
#include "ks_tidewell_app/src/features/database/domain/to_one.h"

#include "ks_firmware_loader/src/models/ks_device.h"

#include <QHostAddress>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace tidewell {

class SchoolDB;

// A network device as the application keeps it: stored in the store and, at the same time, an
// entry of the device list. Shared as one object by every list that holds it and changed in
// place. status, ip's text form, displayName, hwdevtype and renameApi are never stored.
class DeviceDB {
public:
    DeviceStatus status = DeviceStatus::unknown;
    QHostAddress ip = QHostAddress(QHostAddress::AnyIPv4);
    qint64 id = 0;
    QString mac;
    QString name;
    std::optional<QString> displayName;
    QString type;
    QString fwVer;
    std::optional<QString> cfgVer;
    QString caclVer;
    std::optional<QString> hwdevtype;
    std::optional<QString> blVer;
    // The school's id as a plain integer: what the device list's identity, the hide filter and
    // matches() use. -1 in a new record.
    qint64 schoolRef = -1;
    std::optional<QString> renameApi;
    ToOne<SchoolDB> school;

    // A new record with the scanned device's ip, name, mac, type, fwVer, cfgVer, caclVer, blVer
    // and hwdevtype.
    static std::shared_ptr<DeviceDB> fromKSDevice(const ks::KSDevice &device);

    // ip as a 32-bit number, first octet highest. Fails with ArgumentError when ip is not IPv4.
    qint64 dbIp() const;
    void setDbIp(qint64 value);

    // Whether a found device shows nothing new: ip, name, type, fwVer, cfgVer, caclVer, blVer and
    // schoolRef are equal.
    bool matches(const DeviceDB &other) const;

    // Same mac and schoolRef.
    friend bool operator==(const DeviceDB &a, const DeviceDB &b) {
        return a.mac == b.mac && a.schoolRef == b.schoolRef;
    }
};

using DeviceDBPtr = std::shared_ptr<DeviceDB>;

inline qint64 objectId(const DeviceDB &device) { return device.id; }

// Agrees with equality: the hashes of schoolRef and mac, combined.
size_t qHash(const DeviceDB &device, size_t seed = 0) noexcept;

} // namespace tidewell

template <>
struct std::hash<tidewell::DeviceDB> {
    size_t operator()(const tidewell::DeviceDB &device) const noexcept { return tidewell::qHash(device); }
};

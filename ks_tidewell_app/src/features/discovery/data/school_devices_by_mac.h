#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"

#include <QHash>
#include <QString>

#include <vector>

namespace tidewell {

// A school's stored devices, read once per sweep, found by how their MAC text ends: the same
// answer as asking the store for each found device, without a query per device.
class SchoolDevicesByMac {
public:
    // The school's devices in id order.
    explicit SchoolDevicesByMac(std::vector<DeviceDBPtr> devices);

    // The device with the lowest id whose MAC text ends with the suffix (case-sensitive), or null.
    DeviceDBPtr firstEndingWith(const QString &suffix) const;

    // The length of the suffixes that a look-up by hash answers; shorter ones are searched.
    static constexpr qsizetype kKeyLength = 11;

private:
    std::vector<DeviceDBPtr> devices_;
    QHash<QString, DeviceDBPtr> byKey_;
};

} // namespace tidewell

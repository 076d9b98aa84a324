#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"

#include <QString>

namespace tidewell {

// One row of the device table: the listed record and the group it is shown in.
struct DeviceTableRow {
    DeviceDBPtr device;
    bool highlighted = false;

    // The device's identity in the list (mac and school), which a row keeps across publications.
    static QString keyOf(const DeviceDB &device) { return device.mac + QLatin1Char('|') + QString::number(device.schoolRef); }
    QString key() const { return keyOf(*device); }
};

} // namespace tidewell

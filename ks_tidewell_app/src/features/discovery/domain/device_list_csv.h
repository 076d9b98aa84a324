#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"

#include <QString>

#include <vector>

namespace tidewell {

// The device list as CSV text: a header of the eleven column titles, then one row per device
// in list order, each field the column's text for the device.
class DeviceListCsv {
public:
    static QString text(const std::vector<DeviceDBPtr> &devices);
};

} // namespace tidewell

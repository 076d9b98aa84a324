#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"

#include <vector>

namespace tidewell {

// The table's sorts, ascending, stable; each group of rows is sorted on its own.
using DeviceSort = void (*)(std::vector<DeviceDBPtr> &devices);

namespace DeviceTableSorts {
// By name, lower-cased, compared by UTF-16 code units.
void sortName(std::vector<DeviceDBPtr> &devices);
// By the address as a number, so 10.0.0.9 comes before 10.0.0.10.
void sortIP(std::vector<DeviceDBPtr> &devices);
// By model, lower-cased, compared by UTF-16 code units.
void sortModel(std::vector<DeviceDBPtr> &devices);
} // namespace DeviceTableSorts

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/utils/chunked_list.h"

namespace tidewell {

// The device list as published: the shared records, in list order. Each publication is a new
// list that shares the unchanged entries with the one before.
using DeviceListEntries = ChunkedList<DeviceDBPtr>;

} // namespace tidewell

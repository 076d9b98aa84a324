#pragma once

#include "ks_tidewell_app/src/features/device_list/domain/device_list_split.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

namespace tidewell {

// The device list split by the filter map; made again whenever either changes. Released when
// unwatched.
extern const Provider<DeviceListSplit> filteredDevicesProvider;

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/features/device_list/domain/device_list_counts.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

namespace tidewell {

// The counts of the split and of the whole list; made again whenever either changes. Released
// when unwatched.
extern const Provider<DeviceListCounts> deviceListStatsProvider;

} // namespace tidewell

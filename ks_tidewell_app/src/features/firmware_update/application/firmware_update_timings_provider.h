#pragma once

#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_timings.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

namespace tidewell {

// The limits and waits the update service is made with; the defaults unless set (tests shrink
// them). Read once, when the service is made.
using FirmwareUpdateTimingsHolder = StateNotifier<FirmwareUpdateTimings>;

// Kept for the whole run.
extern const Provider<FirmwareUpdateTimingsHolder> firmwareUpdateTimingsProvider;

} // namespace tidewell

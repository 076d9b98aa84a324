#pragma once

#include "ks_tidewell_app/src/features/mic_update/application/mic_update_timings.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

namespace tidewell {

// The waits of the update services that micUpdateServiceProvider makes; the defaults unless set
// (tests shorten them).
using MicUpdateTimingsHolder = StateNotifier<MicUpdateTimings>;

// Kept for the whole run.
extern const Provider<MicUpdateTimingsHolder> micUpdateTimingsProvider;

} // namespace tidewell

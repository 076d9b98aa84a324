#pragma once

#include "ks_tidewell_app/src/features/configuration/application/configuration_service.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

namespace tidewell {

// The waits and attempts each new configuration service is made with; the defaults unless set
// (tests shrink them).
using ConfigurationTimingsHolder = StateNotifier<ConfigurationTimings>;

// Kept for the whole run.
extern const Provider<ConfigurationTimingsHolder> configurationTimingsProvider;

} // namespace tidewell

/*
 * Holds the default MicUpdateTimings for the whole run; a change to it applies to the update
 * services made after that.
 */
#include "ks_tidewell_app/src/features/mic_update/application/mic_update_timings_provider.h"

namespace tidewell {

const Provider<MicUpdateTimingsHolder> micUpdateTimingsProvider{
    QStringLiteral("micUpdateTimingsProvider"), ProviderLifetime::keptForRun,
    [](ProviderRef &) { return std::make_shared<MicUpdateTimingsHolder>(MicUpdateTimings()); }};

} // namespace tidewell

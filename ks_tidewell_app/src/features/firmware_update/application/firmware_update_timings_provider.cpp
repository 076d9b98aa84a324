/*
 * Defines the provider that holds the update timings, seeded with the FirmwareUpdateTimings
 * defaults and kept for the whole process run.
 */
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_timings_provider.h"

namespace tidewell {

const Provider<FirmwareUpdateTimingsHolder> firmwareUpdateTimingsProvider{
    QStringLiteral("firmwareUpdateTimingsProvider"), ProviderLifetime::keptForRun,
    [](ProviderRef &) { return std::make_shared<FirmwareUpdateTimingsHolder>(FirmwareUpdateTimings()); }};

} // namespace tidewell

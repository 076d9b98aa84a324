/*
 * Defines the configuration timings holder, starting from the defaults;
 * configurationServiceProvider reads it each time it makes a service.
 */
#include "ks_tidewell_app/src/features/configuration/application/configuration_timings_provider.h"

namespace tidewell {

const Provider<ConfigurationTimingsHolder> configurationTimingsProvider{
    QStringLiteral("configurationTimingsProvider"), ProviderLifetime::keptForRun,
    [](ProviderRef &) { return std::make_shared<ConfigurationTimingsHolder>(ConfigurationTimings()); }};

} // namespace tidewell

/*
 * Turns the two discovery actions into reported runs. Each one reads the discovery service,
 * captures it in the work lambda and hands that lambda to runReported, together with the text
 * logged before and after the work.
 */
#include "ks_tidewell_app/src/features/discovery/presentation/discovery_controller.h"

#include "ks_tidewell_app/src/features/discovery/application/discovery_service.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <optional>

namespace tidewell {

QCoro::Task<> DiscoveryController::scan() {
    // Read before the wait and held by the lambda, so the service stays alive for the whole run.
    const auto service = container().read(discoveryServiceProvider);
    const std::optional<QString> before = QStringLiteral("Start scan");
    const QString after = QStringLiteral("Scan complete");
    auto work = [service] { return service->scan(); };
    co_await runReported(before, after, std::move(work));
}

QCoro::Task<> DiscoveryController::rescan() {
    const auto service = container().read(discoveryServiceProvider);
    const std::optional<QString> before = QStringLiteral("Start re-scan");
    const QString after = QStringLiteral("Re-scan complete");
    auto work = [service] { return service->rescan(); };
    co_await runReported(before, after, std::move(work));
}

// A controller made for the container that reads it; it is released once nothing watches it.
const Provider<DiscoveryController> discoveryControllerProvider{
    QStringLiteral("discoveryControllerProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<DiscoveryController>(ref.container()); }};

} // namespace tidewell

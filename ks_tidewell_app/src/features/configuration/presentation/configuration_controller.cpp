/*
 * Runs the configuration service's device configuration through the controller's reported-action
 * wrapper, and provides a controller that is released when unwatched.
 */
#include "ks_tidewell_app/src/features/configuration/presentation/configuration_controller.h"

#include "ks_tidewell_app/src/features/configuration/application/configuration_service.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <optional>

namespace tidewell {

QCoro::Task<> ConfigurationController::updateTargets() {
    // The service is read once and captured by shared_ptr in work, so it stays alive while the run
    // is awaited.
    const auto service = container().read(configurationServiceProvider);
    // The service writes its own opening line.
    const std::optional<QString> before;
    const QString after = QStringLiteral("Updated Configuration");
    auto work = [service] { return service->configureDevices(); };
    co_await runReported(before, after, std::move(work));
}

const Provider<ConfigurationController> configurationControllerProvider{
    QStringLiteral("configurationControllerProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<ConfigurationController>(ref.container()); }};

} // namespace tidewell

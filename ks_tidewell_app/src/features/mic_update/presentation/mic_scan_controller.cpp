/*
 * Starts a port scan. The scan service is read from the container, and its scan runs through
 * runWarned under the action name "scan".
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_scan_controller.h"

#include "ks_tidewell_app/src/features/mic_update/application/mic_scan_service.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

QCoro::Task<> MicScanController::scan() {
    const auto service = container().read(micScanServiceProvider);
    // Captures the service's shared pointer, so the service stays alive while the scan runs.
    auto work = [service] { return service->scan(); };
    co_await runWarned(QStringLiteral("scan"), std::move(work));
}

const Provider<MicScanController> micScanControllerProvider{
    QStringLiteral("micScanControllerProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<MicScanController>(ref.container()); }};

} // namespace tidewell

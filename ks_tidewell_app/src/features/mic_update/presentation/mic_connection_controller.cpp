#include "ks_tidewell_app/src/features/mic_update/presentation/mic_connection_controller.h"

#include "ks_tidewell_app/src/features/mic_update/application/mic_connection_service.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

QCoro::Task<> MicConnectionController::connect(QString port, std::optional<MicShortInfo> scanned) {
    const auto service = container().read(micConnectionServiceProvider);
    auto work = [service, port = std::move(port), scanned = std::move(scanned)] {
        return service->connect(port, scanned);
    };
    co_await runWarned(QStringLiteral("connect"), std::move(work));
}

QCoro::Task<> MicConnectionController::reconnect() {
    const auto service = container().read(micConnectionServiceProvider);
    auto work = [service] { return service->reconnect(); };
    co_await runWarned(QStringLiteral("reconnect"), std::move(work));
}

QCoro::Task<> MicConnectionController::disconnect() {
    const auto service = container().read(micConnectionServiceProvider);
    auto work = [service] { return service->disconnect(); };
    co_await runWarned(QStringLiteral("disconnect"), std::move(work));
}

const Provider<MicConnectionController> micConnectionControllerProvider{
    QStringLiteral("micConnectionControllerProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<MicConnectionController>(ref.container()); }};

} // namespace tidewell

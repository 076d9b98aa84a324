/*
 * Runs connect, reconnect and disconnect on the connection service through runHeld, which wraps
 * runWarned. Each operation reads the service first and hands runHeld a lambda that holds it by
 * shared pointer, so the work keeps the service it started with. runHeld keeps this controller
 * alive. When this controller is the provider's current instance, runHeld also subscribes to the
 * provider so it stays watched until the work ends.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_connection_controller.h"

#include "ks_tidewell_app/src/features/mic_update/application/mic_connection_service.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

template <typename Work>
QCoro::Task<> MicConnectionController::runHeld(QString operation, Work work) {
    // Outlives the holding below: letting go of the holder may release this controller.
    const auto keepAlive = shared_from_this();
    // Only the holder's own instance is kept: one read while nothing watched it belongs to its reader.
    std::optional<ks::Subscription> holding;
    if (container().holds(micConnectionControllerProvider) && container().read(micConnectionControllerProvider).get() == this) {
        // The empty listener only keeps the provider watched; the subscription ends when holding
        // leaves scope after the work finishes.
        holding = container().listen(micConnectionControllerProvider, [] {});
    }
    co_await runWarned(std::move(operation), std::move(work));
}

QCoro::Task<> MicConnectionController::connect(QString port, std::optional<MicShortInfo> scanned) {
    const auto service = container().read(micConnectionServiceProvider);
    // port and scanned are moved into the lambda, so the work owns its arguments across each
    // suspension.
    auto work = [service, port = std::move(port), scanned = std::move(scanned)] {
        return service->connect(port, scanned);
    };
    co_await runHeld(QStringLiteral("connect"), std::move(work));
}

QCoro::Task<> MicConnectionController::reconnect() {
    const auto service = container().read(micConnectionServiceProvider);
    auto work = [service] { return service->reconnect(); };
    co_await runHeld(QStringLiteral("reconnect"), std::move(work));
}

QCoro::Task<> MicConnectionController::disconnect() {
    const auto service = container().read(micConnectionServiceProvider);
    auto work = [service] { return service->disconnect(); };
    co_await runHeld(QStringLiteral("disconnect"), std::move(work));
}

const Provider<MicConnectionController> micConnectionControllerProvider{
    QStringLiteral("micConnectionControllerProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<MicConnectionController>(ref.container()); }};

} // namespace tidewell

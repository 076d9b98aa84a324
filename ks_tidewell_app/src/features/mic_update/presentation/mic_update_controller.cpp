/*
 * Runs the update dialog's actions. transfer and reset read the update service and run it through
 * runWarned under their action names. checkFileExists talks to the microphone directly, using a
 * MicCtrl built over the current connection's target, the library logger and the configured
 * console timeout.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_update_controller.h"

#include "ks_tidewell_app/src/features/mic_update/application/mic_update_service.h"
#include "ks_tidewell_app/src/features/mic_update/application/mic_update_timings_provider.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/mic/mic_ctrl.h"

namespace tidewell {

QCoro::Task<> MicUpdateController::transfer(QString path) {
    const auto service = container().read(micUpdateServiceProvider);
    auto work = [service, path = std::move(path)] { return service->transfer(path); };
    co_await runWarned(QStringLiteral("transfer"), std::move(work));
}

QCoro::Task<> MicUpdateController::reset() {
    const auto service = container().read(micUpdateServiceProvider);
    auto work = [service] { return service->reset(); };
    co_await runWarned(QStringLiteral("reset"), std::move(work));
}

QCoro::Task<bool> MicUpdateController::checkFileExists() const {
    const std::shared_ptr<MicConnection> connection = container().read(micConnectionRepoProvider)->state();
    if (!connection) {
        // Checked first, because the MicCtrl below dereferences the connection's target.
        throw ks::Exception(QStringLiteral("No connection to a microphone"));
    }
    // The connection and logger stay held while the command waits.
    const std::shared_ptr<ks::Logger> logger = container().read(libLoggerProvider);
    // Read on each call, so a changed console timeout applies from the next check on.
    const auto timeout = container().read(micUpdateTimingsProvider)->state().loader.consoleTimeout;
    // The MicCtrl gets the logger through the shared_ptr held above, so the logger stays alive
    // while the command runs.
    ks::MicCtrl ctrl(*connection->target, *logger, timeout);
    const ks::MicFileResult found = co_await ctrl.fileExists();
    // A file counts only when it has a name other than "n/a" and a size above zero. A named file
    // of size zero gives false.
    co_return found.file != QStringLiteral("n/a") && found.size > 0;
}

const Provider<MicUpdateController> micUpdateControllerProvider{
    QStringLiteral("micUpdateControllerProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<MicUpdateController>(ref.container()); }};

} // namespace tidewell

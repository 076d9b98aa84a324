/*
 * Runs the two update steps on the microphone held by the connection repository. transfer() builds
 * a loader job from the archive, hands its event stream to the progress repository and its
 * canceller to the running-transfer holder, then starts it and awaits it. reset() starts a
 * MicResetWatch on the target's stream, sends the reset command, and awaits the watch's outcome.
 * Both steps fail at once when no connection is held.
 */
#include "ks_tidewell_app/src/features/mic_update/application/mic_update_service.h"

#include "ks_tidewell_app/src/features/mic_update/application/mic_running_transfer.h"
#include "ks_tidewell_app/src/features/mic_update/application/mic_update_timings_provider.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_update_progress_repo.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/error_text.h"

namespace tidewell {

MicUpdateService::MicUpdateService(ProviderContainer &container, MicUpdateTimings timings)
    : container_(container), timings_(timings) {}

QCoro::Task<> MicUpdateService::transfer(QString path) {
    const auto keepAlive = shared_from_this();
    logger().info(QStringLiteral("Transferring firmware file..."));
    const std::shared_ptr<ks::MicTarget> target = connectedTarget(QStringLiteral("transfer"));
    // The archive is read before anything is sent, so a bad file fails before any job exists.
    const auto archive = std::make_shared<const ks::CuaArchive>(ks::CuaArchive::fromFile(path));
    const ks::MicLoader loader(*container_.read(libLoggerProvider), archive, timings_.loader);
    ks::MicUpdateJob job = loader.update(target);
    // The progress relay and the canceller are registered before start(), so the first event is
    // relayed and an early close can already stop the job.
    container_.read(micUpdateProgressRepoProvider)->addUpdateStream(job.events());
    container_.read(micRunningTransferProvider)->track(job.canceller());
    job.start();
    try {
        co_await job.finished();
    } catch (...) {
        logger().severe(QStringLiteral("Firmware transfer failed: ") + ks::errorText(std::current_exception()));
        throw;
    }
    logger().info(QStringLiteral("Firmware transfer complete!"));
}

QCoro::Task<> MicUpdateService::reset() {
    const auto keepAlive = shared_from_this();
    logger().info(QStringLiteral("Resetting target..."));
    const std::shared_ptr<ks::MicTarget> target = connectedTarget(QStringLiteral("reset"));
    // Listening before the command goes out, so nothing after the acknowledgement is missed.
    const std::shared_ptr<MicResetWatch> watch = MicResetWatch::start(target->stream(), timings_.reset);
    // The reset command waits as long as the loader's console timeout; after it, the watch's own
    // timings govern the wait.
    ks::MicCtrl ctrl(*target, *container_.read(libLoggerProvider), timings_.loader.consoleTimeout);
    co_await ctrl.reset();
    co_await watch->outcome();
    logger().info(QStringLiteral("Target reset!"));
}

std::shared_ptr<ks::MicTarget> MicUpdateService::connectedTarget(const QString &operation) const {
    const std::shared_ptr<MicConnection> connection = container_.read(micConnectionRepoProvider)->state();
    // For example, reset() with no connection fails with "micUpdateService: reset: No connection
    // to a microphone".
    if (!connection) {
        throw ks::Exception(QStringLiteral("micUpdateService: ") + operation +
                            QStringLiteral(": No connection to a microphone"));
    }
    return connection->target;
}

ks::Logger &MicUpdateService::logger() const { return *container_.read(applicationLoggerProvider); }

const Provider<MicUpdateService> micUpdateServiceProvider{
    QStringLiteral("micUpdateServiceProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) {
        // The timings are read once, when the service is made, so a later change reaches only a
        // service made after this one is released.
        const MicUpdateTimings timings = ref.container().read(micUpdateTimingsProvider)->state();
        return std::make_shared<MicUpdateService>(ref.container(), timings);
    }};

} // namespace tidewell

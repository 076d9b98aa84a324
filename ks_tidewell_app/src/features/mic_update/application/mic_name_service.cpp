/*
 * Renames the connected microphone. set sends the name through a controller on the held target. It
 * then writes the name into the held connection info, but only if that connection still holds the
 * same target. An empty name is sent as a single blank but is stored and logged as empty.
 */
#include "ks_tidewell_app/src/features/mic_update/application/mic_name_service.h"

#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

namespace {

const QString kNoConnection = QStringLiteral("micNameService: set: No connection to a microphone");
// The console refuses an empty name; one blank clears it.
const QString kClearedName = QStringLiteral(" ");

QString quoted(const QString &name) { return u'"' + name + u'"'; }

} // namespace

MicNameService::MicNameService(ProviderContainer &container, std::chrono::milliseconds replyTimeout)
    : container_(container), replyTimeout_(replyTimeout) {}

QCoro::Task<> MicNameService::set(QString name) {
    // Keeps the service alive across the setName await, since its provider releases it once
    // unwatched.
    const auto keepAlive = shared_from_this();
    ks::Logger &logger = *container_.read(applicationLoggerProvider);
    logger.info(name.isEmpty() ? QStringLiteral("Clearing mic name...")
                               : QStringLiteral("Setting mic name ") + quoted(name));
    const std::shared_ptr<MicConnectionRepo> connection = container_.read(micConnectionRepoProvider);
    if (!connection->state()) {
        throw ks::Exception(kNoConnection);
    }
    // The target is taken once here, because the held connection may change while the command is
    // in flight.
    const std::shared_ptr<ks::MicTarget> target = connection->state()->target;
    ks::MicCtrl ctrl(*target, *container_.read(libLoggerProvider), replyTimeout_);
    const QString sent = name.isEmpty() ? kClearedName : name;
    co_await ctrl.setName(sent);
    // The held record is the one the screens show; it changes in place, without a new value.
    if (connection->holds(*target)) {
        // The empty name is stored, not the blank that was sent.
        connection->state()->info.name = name;
    }
    logger.info(name.isEmpty() ? QStringLiteral("Mic name cleared!")
                               : QStringLiteral("Name ") + quoted(name) + QStringLiteral(" set!"));
}

// No timeout is passed, so the service uses its declared default reply timeout.
const Provider<MicNameService> micNameServiceProvider{
    QStringLiteral("micNameServiceProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<MicNameService>(ref.container()); }};

} // namespace tidewell

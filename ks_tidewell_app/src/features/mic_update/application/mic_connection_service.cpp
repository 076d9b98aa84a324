/*
 * Manages the single microphone connection. connect opens the serial target, starts the error
 * watch and switches hibernation off. It then reads the device info and publishes the target and
 * info in the connection repository, together with the watch's subscription. reconnect pings the
 * held target again and refreshes only the version, while disconnect switches hibernation back on
 * and releases the connection whether or not the microphone answers. Each public coroutine keeps
 * the service alive with shared_from_this across its awaits, and the repository and loggers are
 * read from the container on each use.
 */
#include "ks_tidewell_app/src/features/mic_update/application/mic_connection_service.h"

#include "ks_tidewell_app/src/features/mic_update/application/mic_error_notice.h"
#include "ks_tidewell_app/src/features/mic_update/application/mic_error_watch.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/features/mic_update/data/product_map_mic_names.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/mic/mic_target_error.h"

namespace tidewell {

namespace {

const QString kAlreadyConnected = QStringLiteral("Already connected to a microphone");
const QString kNoConnection = QStringLiteral("No connection to a microphone");
const QString kPortClosed = QStringLiteral("Port closed");

} // namespace

MicConnectionService::MicConnectionService(ProviderContainer &container,
                                           std::shared_ptr<const MicProductNames> productNames,
                                           std::chrono::milliseconds replyTimeout)
    : container_(container), productNames_(std::move(productNames)), replyTimeout_(replyTimeout) {}

QCoro::Task<> MicConnectionService::connect(QString port, std::optional<MicShortInfo> scanned) {
    const auto keepAlive = shared_from_this();
    logger().info(QStringLiteral("Connecting to microphone on port ") + port + QStringLiteral("..."));
    const std::shared_ptr<MicConnectionRepo> connection = container_.read(micConnectionRepoProvider);
    // This test comes before the port is opened, so a second connect fails without touching any
    // port.
    if (connection->state()) {
        throw ks::Exception(kAlreadyConnected);
    }
    std::shared_ptr<ks::MicTarget> target;
    try {
        // Only ks::Exception is caught here: a port that cannot be opened shows kNotAvailable, and
        // the call then completes normally.
        target = co_await ks::MicTarget::open(port);
    } catch (const ks::Exception &) {
        showMicErrorNotice(container_, kNotAvailable);
        logger().warning(QStringLiteral("Connection failed on port ") + port);
        co_return;
    }
    // The watch starts before the first command, so a link lost during the reads is already
    // handled. On success the subscription moves into the repository; on failure it ends with this
    // frame.
    ks::Subscription errorWatch = MicErrorWatch::start(container_, target);
    // Any failure from here on is kept, so the port can be closed before the failure is rethrown.
    std::exception_ptr failure;
    try {
        ks::MicCtrl ctrl = ctrlFor(*target);
        co_await ctrl.ping();
        co_await ctrl.setHibernation(false);
        const MicInfo info = co_await readInfo(ctrl, std::move(scanned));
        // The link may have been lost, or another connect may have won, while the last reply
        // was on its way here.
        if (target->isClosed()) {
            throw ks::MicTargetError(kPortClosed);
        }
        if (connection->state()) {
            throw ks::Exception(kAlreadyConnected);
        }
        // The watch subscription is handed over together with the connection, so the watch lasts
        // as long as the connection is held.
        connection->set(std::make_shared<MicConnection>(MicConnection{target, info}), std::move(errorWatch));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Does nothing when the error watch has closed it already.
        target->close();
        std::rethrow_exception(failure);
    }
    logger().info(QStringLiteral("Mic on port ") + port + QStringLiteral(" connected"));
}

// With a scan record, only battery, base station, region and privacy mode are queried and the
// other fields come from the record; without one, readAll queries everything.
QCoro::Task<MicInfo> MicConnectionService::readInfo(ks::MicCtrl &ctrl, std::optional<MicShortInfo> scanned) const {
    if (!scanned) {
        co_return co_await readAll(ctrl);
    }
    // Each reply is named before use: g++ 12 mishandles temporaries around co_await.
    const ks::MicBatteryResult battery = co_await ctrl.batteryLvl();
    const ks::MicBaseStationResult baseStation = co_await ctrl.baseStationId();
    const ks::MicRegionResult region = co_await ctrl.region();
    const ks::MicPrivacyModeResult privacy = co_await ctrl.shadeon();
    MicInfo info;
    info.name = scanned->name;
    info.battery = reported(battery.status);
    info.model = reported(scanned->model);
    info.productName = scanned->productName;
    info.version = reported(scanned->version);
    info.pid = reported(scanned->pid);
    info.rfpi = reported(baseStation.rfpi);
    info.dectRegion = reported(region.locale);
    info.ipei = reported(scanned->ipei);
    info.privacyMode = reported(privacy.mode);
    co_return info;
}

QCoro::Task<MicInfo> MicConnectionService::readAll(ks::MicCtrl &ctrl) const {
    const ks::MicVersionResult version = co_await ctrl.version();
    const ks::MicNameResult name = co_await ctrl.name();
    const ks::MicBatteryResult battery = co_await ctrl.batteryLvl();
    // The product name is looked up from the model that the version reply has just reported.
    const std::optional<QString> productName = co_await productNames_->displayNameOf(version.model);
    const ks::MicPidResult pid = co_await ctrl.pid();
    const ks::MicBaseStationResult baseStation = co_await ctrl.baseStationId();
    const ks::MicRegionResult region = co_await ctrl.region();
    const ks::MicIpeiResult ipei = co_await ctrl.dectId();
    const ks::MicPrivacyModeResult privacy = co_await ctrl.shadeon();
    MicInfo info;
    info.name = name.name;
    info.battery = reported(battery.status);
    info.model = reported(version.model);
    // A model for which the product names give nothing shows kNoProductName, that is "N/A".
    info.productName = productName.value_or(kNoProductName);
    info.version = reported(version.version);
    info.pid = reported(pid.pid);
    info.rfpi = reported(baseStation.rfpi);
    info.dectRegion = reported(region.locale);
    info.ipei = reported(ipei.ipei);
    info.privacyMode = reported(privacy.mode);
    co_return info;
}

QCoro::Task<> MicConnectionService::reconnect() {
    const auto keepAlive = shared_from_this();
    logger().info(QStringLiteral("Reconnecting to microphone..."));
    // Fails with "No connection to a microphone" before sending any command when nothing is held.
    const std::shared_ptr<ks::MicTarget> target = connectedTarget();
    ks::MicCtrl ctrl = ctrlFor(*target);
    co_await ctrl.ping();
    co_await ctrl.setHibernation(false);
    const ks::MicVersionResult version = co_await ctrl.version();
    const std::shared_ptr<MicConnectionRepo> connection = container_.read(micConnectionRepoProvider);
    // The held info is replaced through updateInfo with copyWith's result for the newly reported
    // version; every other field stays as it was read at connect.
    connection->updateInfo(connection->getInfo().copyWith(reported(version.version)));
    logger().info(QStringLiteral("Mic reconnected!"));
}

QCoro::Task<> MicConnectionService::disconnect() {
    const auto keepAlive = shared_from_this();
    logger().info(QStringLiteral("Disconnecting microphone..."));
    const std::shared_ptr<ks::MicTarget> target = connectedTarget();
    // A failed hibernation command is kept, so the connection is still released before the failure
    // is rethrown.
    std::exception_ptr failure;
    try {
        ks::MicCtrl ctrl = ctrlFor(*target);
        co_await ctrl.setHibernation(true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        showMicErrorNotice(container_, kDisconnectFailed);
    }
    // Closes the port and ends the error watch, whether the microphone answered or not; after a
    // lost link the error watch has done so already.
    const std::shared_ptr<MicConnectionRepo> connection = container_.read(micConnectionRepoProvider);
    // holds compares with this very target, so a connection that a later connect has published is
    // left alone and only this target is closed.
    if (connection->holds(*target)) {
        connection->clear();
    } else {
        target->close();
    }
    logger().info(QStringLiteral("Microphone disconnected!"));
    // The failure is rethrown only after the release, so the caller sees the failure but finds no
    // connection held.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

std::shared_ptr<ks::MicTarget> MicConnectionService::connectedTarget() const {
    const std::shared_ptr<MicConnection> connection = container_.read(micConnectionRepoProvider)->state();
    if (!connection) {
        throw ks::Exception(kNoConnection);
    }
    return connection->target;
}

// The logger is read from the container on each call instead of being stored.
ks::Logger &MicConnectionService::logger() const { return *container_.read(applicationLoggerProvider); }

ks::MicCtrl MicConnectionService::ctrlFor(ks::MicTarget &target) const {
    // Each call builds a new controller over the target, using the lib logger and this service's
    // reply timeout.
    return ks::MicCtrl(target, *container_.read(libLoggerProvider), replyTimeout_);
}

const Provider<MicConnectionService> micConnectionServiceProvider{
    QStringLiteral("micConnectionServiceProvider"), ProviderLifetime::releasedWhenUnwatched, [](ProviderRef &ref) {
        // No timeout is passed, so the service uses ks::MicCtrl::kReplyTimeout.
        return std::make_shared<MicConnectionService>(ref.container(), ref.read(micProductNamesProvider));
    }};

} // namespace tidewell

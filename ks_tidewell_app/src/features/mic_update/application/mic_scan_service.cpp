/*
 * Finds microphones by probing every listed serial port at once. scan() clears the list, starts
 * one probe per port and then awaits them in turn, gathering their failures into one error. Each
 * probe opens the port, identifies the microphone through a series of console commands, and always
 * closes the port before it reports anything. A port that cannot be opened, or one whose commands
 * time out, is only logged.
 */
#include "ks_tidewell_app/src/features/mic_update/application/mic_scan_service.h"

#include "ks_tidewell_app/src/features/mic_update/application/port_list_worker.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_list_repo.h"
#include "ks_tidewell_app/src/features/mic_update/data/product_map_mic_names.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/mic/mic_ctrl_exception.h"

#include <vector>

namespace tidewell {

namespace {

// A product without a display name is listed under this.
const QString kNoProductName = QStringLiteral("n/a");
const QString kTimeoutMarker = QStringLiteral("timeout");

// A command that got no answer in time, also when the command wrapped the time-out in its own
// error: the port holds no awake microphone.
bool isTimeout(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const ks::MicCtrlException &failure) {
        // Only controller failures are checked for the time-out text; any other error is not a
        // time-out and goes on to fail the scan.
        return failure.message().contains(kTimeoutMarker);
    } catch (...) {
        return false;
    }
}

} // namespace

MicScanService::MicScanService(ProviderContainer &container, std::shared_ptr<const MicProductNames> productNames,
                               MicScanOptions options)
    : container_(container), productNames_(std::move(productNames)), options_(std::move(options)) {
    // A caller can pass its own lister; an empty one falls back to the serial library's ports,
    // listed on a worker thread.
    if (!options_.listPorts) {
        options_.listPorts = &PortListWorker::listSerialPorts;
    }
}

QCoro::Task<> MicScanService::scan() {
    // Keeps the service alive while the coroutine is suspended, because the provider may release
    // it when nothing else holds it.
    const auto keepAlive = shared_from_this();
    logger().info(QStringLiteral("Scanning for mics..."));
    // The list is cleared before the ports are listed, so a listing that fails leaves it empty.
    container_.read(micListRepoProvider)->clear();
    const QStringList ports = co_await options_.listPorts();
    std::vector<QCoro::Task<>> probes;
    probes.reserve(ports.size());
    for (const QString &port : ports) {
        // Tasks start at once, so the probes run side by side.
        probes.push_back(probe(port));
    }
    QStringList failures;
    // Every probe is already running, so awaiting them in port order delays no probe and a failure
    // on one port does not stop the others; index i matches ports because probes were pushed one
    // per port.
    for (std::size_t i = 0; i < probes.size(); ++i) {
        try {
            co_await std::move(probes[i]);
        } catch (...) {
            failures.append(ports.at(static_cast<qsizetype>(i)) + QStringLiteral(": ") +
                            ks::errorText(std::current_exception()));
        }
    }
    if (!failures.isEmpty()) {
        // For example, failures on two ports give "Mic scan failed on A: error; B: error".
        throw ks::Exception(QStringLiteral("Mic scan failed on ") + failures.join(QStringLiteral("; ")));
    }
    logger().info(QStringLiteral("Mic scan complete!"));
}

QCoro::Task<> MicScanService::probe(QString port) const {
    std::shared_ptr<ks::MicTarget> target;
    try {
        target = co_await ks::MicTarget::open(port);
    } catch (const ks::Exception &) {
        logger().severe(ks::errorText(std::current_exception()));
        co_return;
    }
    // The failure is held so the target gets closed on every path before the failure is reported.
    std::exception_ptr failure;
    try {
        co_await identify(*target, port);
    } catch (...) {
        failure = std::current_exception();
    }
    target->close();
    // A time-out means the port has no awake microphone: it is logged at config level and the
    // probe succeeds.
    if (failure && isTimeout(failure)) {
        logger().config(QStringLiteral("Timeout on ") + port);
    } else if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> MicScanService::identify(ks::MicTarget &target, const QString &port) const {
    ks::MicCtrl ctrl(target, *container_.read(libLoggerProvider), options_.replyTimeout);
    co_await ctrl.ping();
    const ks::MicVersionResult version = co_await ctrl.version();
    const ks::MicNameResult name = co_await ctrl.name();
    // A model missing from the product map is not a time-out, so it fails the probe and, once
    // every probe has ended, the scan.
    const std::optional<QString> productName = co_await productNames_->displayNameOf(version.model);
    const ks::MicPidResult pid = co_await ctrl.pid();
    const ks::MicIpeiResult ipei = co_await ctrl.dectId();
    // The entry is added only after every command has answered, so a partly identified microphone
    // is never listed.
    const MicShortInfo info{name.name,       version.model, productName.value_or(kNoProductName),
                            version.version, pid.pid,       ipei.ipei};
    container_.read(micListRepoProvider)->add(info, port);
    logger().info(QStringLiteral("Found mic on ") + port + QStringLiteral("!"));
}

ks::Logger &MicScanService::logger() const { return *container_.read(applicationLoggerProvider); }

const Provider<MicScanService> micScanServiceProvider{
    QStringLiteral("micScanServiceProvider"), ProviderLifetime::releasedWhenUnwatched, [](ProviderRef &ref) {
        return std::make_shared<MicScanService>(ref.container(), ref.read(micProductNamesProvider));
    }};

} // namespace tidewell

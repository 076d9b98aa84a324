/*
 * Sweeps a list of addresses for devices. create holds two local UDP ports. scan moves them, with
 * the addresses, into a shared Sweep and wraps Sweep::run as a job. run drives sendLoop, which
 * opens one CNAP socket per address and launches a detached probe for each. Every probe counts
 * itself done and publishes progress. Once done reaches total, allDone completes, and run then
 * releases the ports. A cancel lowers total to the probes already sent, so the sweep ends when
 * those have finished.
 */
#include "ks_firmware_loader/src/scanner/ks_device_scanner.h"

#include "ks_firmware_loader/src/async/detached_task.h"
#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/async/sleep.h"

#include <QNetworkProxy>

namespace ks {

namespace {

// Binding with ShareAddress and ReuseAddressHint lets other scanners hold the same port at the
// same time. A failed bind throws, so create fails before any scanner is returned.
std::unique_ptr<QUdpSocket> bindPlaceholder(quint16 port) {
    auto socket = std::make_unique<QUdpSocket>();
    // A local port for the devices' answers: no proxy applies, so none is looked up.
    socket->setProxy(QNetworkProxy::NoProxy);
    if (!socket->bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        throw Exception(
            QStringLiteral("Cannot hold UDP port %1: %2").arg(QString::number(port), socket->errorString()));
    }
    return socket;
}

} // namespace

// One sweep: everything it needs, shared by its send loop and its probes, so it lives until
// the last of them has ended, whoever dropped the scanner or the job in the meantime.
struct KSDeviceScanner::Sweep : std::enable_shared_from_this<Sweep> {
    Sweep(Logger &logger, ScannerTimings timings, std::unique_ptr<QUdpSocket> cnapPlaceholder,
          std::unique_ptr<QUdpSocket> bootPlaceholder, QList<QHostAddress> addresses)
        : logger(logger), timings(timings), cnapPlaceholder(std::move(cnapPlaceholder)),
          bootPlaceholder(std::move(bootPlaceholder)), addresses(std::move(addresses)) {}

    QCoro::Task<> run(JobContext<ScannerEvent> job);
    QCoro::Task<> sendLoop();
    QCoro::Task<> probe(std::unique_ptr<CNAPSocket> socket);
    QCoro::Task<KSDevicePtr> identify(CNAPSocket &socket);
    void reportProgress();
    void closePlaceholders();

    // Referenced, not owned: the logger must outlive the sweep.
    Logger &logger;
    const ScannerTimings timings;
    // Held only to keep the port bound until closePlaceholders.
    std::unique_ptr<QUdpSocket> cnapPlaceholder;
    std::unique_ptr<QUdpSocket> bootPlaceholder;
    const QList<QHostAddress> addresses;
    // Set by run; sendLoop, probe and reportProgress dereference it, so they rely on run having
    // started.
    std::optional<JobContext<ScannerEvent>> job;
    // Zero until run sets it, so the first progress event is (0, 0, 0) and never completes
    // allDone.
    int total = 0;
    int sent = 0;
    int done = 0;
    // Read by KSDeviceScanner::found while the sweep runs.
    int found = 0;
    // Completed when done reaches total, whether by a finished probe or by a cancel.
    Completer<> allDone;
};

KSDeviceScanner::KSDeviceScanner(Logger &logger, ScannerTimings timings) : logger_(logger), timings_(timings) {}

KSDeviceScanner::~KSDeviceScanner() = default;

// The ports are bound here rather than in the constructor, so a bind failure propagates through
// the task.
QCoro::Task<std::unique_ptr<KSDeviceScanner>> KSDeviceScanner::create(Logger &logger, ScannerTimings timings) {
    std::unique_ptr<KSDeviceScanner> scanner(new KSDeviceScanner(logger, timings));
    scanner->dummySocket_ = bindPlaceholder(kCnapPort);
    scanner->dummyBootSocket_ = bindPlaceholder(kBootloaderPort);
    co_return scanner;
}

// The scanner's ports move into the sweep, so a second scan would have none; it fails with
// StateError instead.
ScanJob KSDeviceScanner::scan(QList<QHostAddress> addresses) {
    if (addresses.isEmpty()) {
        throw ArgumentError(QStringLiteral("A scan needs at least one address"));
    }
    if (sweep_) {
        throw StateError(QStringLiteral("A scanner makes one scan"));
    }
    sweep_ = std::make_shared<Sweep>(logger_, timings_, std::move(dummySocket_), std::move(dummyBootSocket_),
                                     std::move(addresses));
    // The lambda holds its own reference to the sweep, so the job can run after the scanner has
    // been dropped.
    ScanJob job([sweep = sweep_](JobContext<ScannerEvent> context) { return sweep->run(std::move(context)); });
    canceller_ = job.canceller();
    return job;
}

// Zero before any scan.
int KSDeviceScanner::found() const { return sweep_ ? sweep_->found : 0; }

QCoro::Task<> KSDeviceScanner::Sweep::run(JobContext<ScannerEvent> context) {
    job = context;
    // Published while total is still 0, giving the (0, 0, 0) first event.
    reportProgress();
    total = static_cast<int>(addresses.size());
    std::optional<int> totalAtCancel;
    // A cancel counts only the probes started; the sweep then ends with the last of them.
    const CancelWatch onCancel(job->token(), [this, &totalAtCancel] {
        totalAtCancel = total;
        total = sent;
        reportProgress();
        // Covers a cancel that comes after every started probe has already finished; no later
        // reportProgress would complete allDone then.
        if (done == total) {
            allDone.complete();
        }
    });
    try {
        co_await sendLoop();
        logger.fine(QStringLiteral("Send loop done"));
    } catch (const CancelledException &) {
    } catch (...) {
        // Probes in flight finish, but the sweep has ended: their finds are dropped.
        logger.severe(errorText(std::current_exception()));
        closePlaceholders();
        co_return;
    }
    // Also reached when every address was sent normally; the last probe's reportProgress completes
    // it.
    co_await allDone;
    closePlaceholders();
    if (totalAtCancel) {
        logger.info(QStringLiteral("Scan Cancelled! (%1 of %2 completed)").arg(sent).arg(*totalAtCancel));
    }
}

QCoro::Task<> KSDeviceScanner::Sweep::sendLoop() {
    // The job's token goes to connect as well, so a cancel also stops a wait for a free port.
    SocketOptions socketOptions{timings.portRetry, job->token()};
    for (const QHostAddress &address : addresses) {
        // Lets a cancel that comes right after the start stop the sweep before its first socket.
        co_await sleepFor(std::chrono::milliseconds(0), job->token());
        std::unique_ptr<CNAPSocket> socket = co_await CNAPSocket::connect(address, socketOptions);
        ++sent;
        reportProgress();
        // The failure handler holds a shared reference, so a failing probe can still log after the
        // scanner is gone.
        runDetached(probe(std::move(socket)), [self = shared_from_this()](const QString &failure) {
            self->logger.severe(failure);
        });
    }
}

// Tries CNAP first. Only a CNAP timeout falls back to the bootloader query; other CNAP errors
// propagate to probe.
QCoro::Task<KSDevicePtr> KSDeviceScanner::Sweep::identify(CNAPSocket &socket) {
    try {
        co_return co_await socket.getDevice(timings.cnap);
    } catch (const TimeoutException &) {
        // Silent on CNAP: maybe it sits in its bootloader.
    }
    co_return co_await socket.getBootloaderDevice(timings.bootInfoTimeout);
}

QCoro::Task<> KSDeviceScanner::Sweep::probe(std::unique_ptr<CNAPSocket> socket) {
    // Keeps the sweep alive until this probe has counted itself done.
    const std::shared_ptr<Sweep> keepAlive = shared_from_this();
    try {
        const KSDevicePtr device = co_await identify(*socket);
        ++found;
        job->publish(device);
        logger.info(device->toString());
    } catch (const TimeoutException &timeout) {
        logger.fine(timeout.toString());
    } catch (...) {
        logger.severe(errorText(std::current_exception()));
    }
    // Reached on every outcome, so each sent probe adds exactly one to done.
    socket->close();
    ++done;
    reportProgress();
}

// Publishes the counts, then completes allDone once done has caught up with a nonzero total.
void KSDeviceScanner::Sweep::reportProgress() {
    job->publish(ScannerProgress{total, sent, done});
    if (total != 0 && done == total) {
        allDone.complete();
    }
}

void KSDeviceScanner::Sweep::closePlaceholders() {
    cnapPlaceholder->close();
    bootPlaceholder->close();
}

} // namespace ks

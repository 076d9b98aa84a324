#pragma once

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/cnap/cnap_socket.h"
#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/logging/logger.h"
#include "ks_firmware_loader/src/models/ks_device.h"
#include "ks_firmware_loader/src/models/scanner_progress.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QUdpSocket>

#include <functional>
#include <memory>

namespace ks {

struct ScannerTimings {
    CnapTimeouts cnap;
    std::chrono::milliseconds bootInfoTimeout{3000};
    RetryOptions portRetry = UDPSocketPurse::kAcquireRetry;
};

// Sweeps a list of addresses for devices: CNAP first, the bootloader probe where CNAP stays
// silent. Probes overlap, as many as the port pool allows. Made for one scan.
class KSDeviceScanner : public std::enable_shared_from_this<KSDeviceScanner> {
public:
    static constexpr quint16 kCnapPort = 7262;
    static constexpr quint16 kBootloaderPort = 7263;
    using ProgressCallback = std::function<void(const ScannerProgress &)>;

    // Holds the local ports 7262 and 7263 (shared with other scanners) until the scan ends.
    static QCoro::Task<std::shared_ptr<KSDeviceScanner>> create(Logger *logger, ScannerTimings timings = {});

    // Starts the sweep and returns the stream of devices found at once; it closes when the
    // scan ends and carries no errors. The list must not be empty.
    BroadcastStream<KSDevicePtr> &scan(QList<QHostAddress> addresses, ProgressCallback onProgress);

    // Stops starting probes, waits for those in flight (their finds are still delivered).
    QCoro::Task<> cancel();

    int found() const { return found_; }

    KSDeviceScanner(const KSDeviceScanner &) = delete;
    KSDeviceScanner &operator=(const KSDeviceScanner &) = delete;

private:
    KSDeviceScanner(Logger *logger, ScannerTimings timings);

    QCoro::Task<> run(std::shared_ptr<KSDeviceScanner> keepAlive, QList<QHostAddress> addresses);
    QCoro::Task<> sendLoop(QList<QHostAddress> addresses);
    QCoro::Task<> probe(std::shared_ptr<KSDeviceScanner> keepAlive, std::unique_ptr<CNAPSocket> socket);
    QCoro::Task<KSDevicePtr> identify(CNAPSocket &socket);
    void updateProgress(bool reset = false);
    void closeScanner();
    void log(LogLevel level, const QString &message) const;

    Logger *logger_;
    ScannerTimings timings_;
    std::unique_ptr<QUdpSocket> dummySocket_;
    std::unique_ptr<QUdpSocket> dummyBootSocket_;
    ProgressCallback onProgress_;
    int total_ = 0;
    int sent_ = 0;
    int done_ = 0;
    int found_ = 0;
    bool cancelled_ = false;
    BroadcastStream<KSDevicePtr> devices_;
    Completer<> finished_;
};

} // namespace ks

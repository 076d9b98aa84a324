#pragma once

#include "ks_firmware_loader/src/async/job.h"
#include "ks_firmware_loader/src/cnap/cnap_socket.h"
#include "ks_firmware_loader/src/logging/logger.h"
#include "ks_firmware_loader/src/models/ks_device.h"
#include "ks_firmware_loader/src/models/scanner_progress.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QUdpSocket>

#include <memory>
#include <variant>

namespace ks {

struct ScannerTimings {
    CnapTimeouts cnap;
    std::chrono::milliseconds bootInfoTimeout{3000};
    RetryOptions portRetry = UDPSocketPurse::kAcquireRetry;
};

// What a sweep reports, in order: progress, and each device as it is found.
using ScannerEvent = std::variant<ScannerProgress, KSDevicePtr>;
using ScanJob = Job<ScannerEvent>;

// Sweeps a list of addresses for devices: CNAP first, the bootloader probe where CNAP stays
// silent. Probes overlap, as many as the port pool allows. Made for one scan.
class KSDeviceScanner {
public:
    static constexpr quint16 kCnapPort = 7262;
    static constexpr quint16 kBootloaderPort = 7263;

    // Holds the local ports 7262 and 7263 (shared with other scanners) until the scan ends.
    static QCoro::Task<std::unique_ptr<KSDeviceScanner>> create(Logger &logger, ScannerTimings timings);
    static QCoro::Task<std::unique_ptr<KSDeviceScanner>> create(Logger &logger) {
        return create(logger, ScannerTimings());
    }

    // The sweep as a job, not started yet: listen to its events, then start it. Its first event
    // is the progress (0, 0, 0); it carries no errors. The list must not be empty. The sweep owns
    // what it needs, so it may outlive the scanner.
    ScanJob scan(QList<QHostAddress> addresses);

    // Stops starting probes and waits for those in flight (their finds are still delivered).
    // Safe to drop the scanner while it waits.
    QCoro::Task<> cancel() const { return canceller_.cancel(); }

    int found() const;

    KSDeviceScanner(const KSDeviceScanner &) = delete;
    KSDeviceScanner &operator=(const KSDeviceScanner &) = delete;
    ~KSDeviceScanner();

    struct Sweep;

private:
    KSDeviceScanner(Logger &logger, ScannerTimings timings);

    Logger &logger_;
    ScannerTimings timings_;
    std::unique_ptr<QUdpSocket> dummySocket_;
    std::unique_ptr<QUdpSocket> dummyBootSocket_;
    std::shared_ptr<Sweep> sweep_;
    JobCanceller canceller_;
};

} // namespace ks

#include "ks_firmware_loader/src/async/detached_task.h"
#include "tools/device_sim/src/loopback_block.h"
#include "ks_firmware_loader/src/async/sleep.h"
#include "ks_firmware_loader/src/scanner/ks_device_scanner.h"

#include "tools/device_sim/src/simulated_network.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "application_proxy.h"
#include "log_capture.h"
#include "run_until_done.h"
#include "wait_for_completer.h"
#include "wait_until.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;

namespace {

// The simulated devices answer from this thread's loop, which a loaded machine can hold up past a
// shrunk wait: scans wait for answers as long as the program does, and only waits that nothing
// answers are cut.
const ks::ScannerTimings fast{ks::CnapTimeouts{300ms, ks::HttpTimeouts{300ms, 300ms}}, 300ms,
                              ks::UDPSocketPurse::kAcquireRetry};

// The program's own waits, but a short one for the bootloader probe: it only ever goes to silent
// addresses where no device sits in its bootloader.
ks::ScannerTimings withoutBootloaders() {
    ks::ScannerTimings timings;
    timings.bootInfoTimeout = 300ms;
    return timings;
}

QHostAddress host(int n) { return sim::SimulatedNetwork::hostAddress(n); }

// Collects what one scan delivers and waits for its stream to close.
struct ScanRecorder {
    std::vector<ks::ScannerProgress> progress;
    std::vector<ks::KSDevicePtr> devices;
    ks::Completer<> closed;
    ks::Subscription subscription;
    std::optional<ks::ScanJob> job;

    void start(ks::KSDeviceScanner &scanner, const QList<QHostAddress> &addresses) {
        job.emplace(scanner.scan(addresses));
        subscription = job->events().listen(
            [this](const ks::ScannerEvent &event) {
                if (const auto *p = std::get_if<ks::ScannerProgress>(&event)) {
                    progress.push_back(*p);
                } else {
                    devices.push_back(std::get<ks::KSDevicePtr>(event));
                }
            },
            {}, [this] { closed.complete(); });
        job->start();
    }

    void waitUntilClosed() { testing_support::waitFor(closed); }

    QStringList deviceNames() const {
        QStringList names;
        for (const auto &device : devices) {
            names.append(device->name);
        }
        names.sort();
        return names;
    }
};

class ScannerTest : public ::testing::Test {
protected:
    void SetUp() override { network.start(); }
    void TearDown() override {
        // A cancelled sweep still has its last step queued on the event loop; let it finish.
        QCoreApplication::sendPostedEvents();
        network.stop();
    }

    std::unique_ptr<ks::KSDeviceScanner> makeScanner(ks::ScannerTimings timings = {}) {
        return runUntilDone(ks::KSDeviceScanner::create(logger, timings));
    }

    // Devices on hosts 20 .. 23 of the block; nothing answers on other addresses.
    sim::SimulatedNetwork network{4, 20};
    testing_support::LogCapture capture{QStringLiteral("scanner_test")};
    ks::Logger &logger = capture.logger();
    QStringList &log = capture.lines;
};

TEST_F(ScannerTest, ASilentAddressCostsTheCnapThenTheBootloaderWaitAndFindsNothing) {
    const ks::ScannerTimings defaults;
    EXPECT_EQ(defaults.cnap.query, 3s);
    EXPECT_EQ(defaults.bootInfoTimeout, 3s);
    auto scanner = makeScanner(fast);
    ScanRecorder scan;
    QElapsedTimer clock;
    clock.start();
    scan.start(*scanner, {host(50), host(51), host(52)});
    scan.waitUntilClosed();

    // One CNAP wait, then one bootloader wait; the three probes overlap: all are sent before the
    // first one ends.
    EXPECT_GE(clock.elapsed(), 590);
    EXPECT_TRUE(scan.devices.empty());
    const std::vector<ks::ScannerProgress> expected{{0, 0, 0}, {3, 1, 0}, {3, 2, 0}, {3, 3, 0},
                                                    {3, 3, 1}, {3, 3, 2}, {3, 3, 3}};
    EXPECT_EQ(scan.progress, expected);
    EXPECT_TRUE(log.contains(QStringLiteral("FINE Send loop done")));
    EXPECT_EQ(log.filter(sim::onBlock(QStringLiteral("readBootInfo from 127.0.1.5"))).size(), 3);
}

TEST_F(ScannerTest, FindsDevicesWhateverProxyTheApplicationSets) {
    const testing_support::ApplicationProxy proxy(testing_support::ApplicationProxy::unreachable());
    auto scanner = makeScanner();
    ScanRecorder scan;
    scan.start(*scanner, {host(20), host(21)});
    scan.waitUntilClosed();
    EXPECT_EQ(scan.deviceNames(), (QStringList{network.device(0).identity().name, network.device(1).identity().name}));
}

TEST_F(ScannerTest, FindsEveryAnsweringDeviceAndLogsTheOthers) {
    sim::CnapFaults malformed;
    malformed.whoPieceCount = 6;
    network.device(3).setCnapFaults(malformed);
    auto scanner = makeScanner(withoutBootloaders());
    ScanRecorder scan;
    scan.start(*scanner, {host(20), host(21), host(22), host(23), host(60)});
    scan.waitUntilClosed();

    EXPECT_EQ(scan.deviceNames(), (QStringList{"Sim-Device-20", "Sim-Device-21", "Sim-Device-22"}));
    EXPECT_EQ(scanner->found(), 3);
    EXPECT_EQ(scan.progress.back(), (ks::ScannerProgress{5, 5, 5}));
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^SEVERE Exception: Received data malformed: "))).size(), 1);
    EXPECT_EQ(
        log.filter(QRegularExpression(QStringLiteral("^INFO \\[%1\\.2[0-2] \\(IPv4\\), 00:1a:2b:0c:00:")
                                          .arg(QRegularExpression::escape(sim::loopbackBlock()))))
            .size(),
        3);
    // Every probe gave its port back.
    EXPECT_EQ(ks::UDPSocketPurse::instance().freePorts().size(), 100u);
}

TEST_F(ScannerTest, ADeviceSilentOnCnapIsFoundInItsBootloader) {
    network.device(1).setMode(sim::DeviceMode::bootloader);
    auto scanner = makeScanner();
    ScanRecorder scan;
    scan.start(*scanner, {host(20), host(21)});
    scan.waitUntilClosed();

    ASSERT_EQ(scan.devices.size(), 2u);
    const auto inBootloader = std::find_if(scan.devices.begin(), scan.devices.end(), [](const ks::KSDevicePtr &d) {
        return dynamic_cast<const ks::BLDevice *>(d.get()) != nullptr;
    });
    ASSERT_NE(inBootloader, scan.devices.end());
    EXPECT_EQ((*inBootloader)->toString(), sim::onBlock(QStringLiteral("[127.0.1.21 (IPv4), 2b:0c:00:15, 1.4.2, 1a2b]")));
    EXPECT_TRUE(log.contains(sim::onBlock(QStringLiteral("INFO [127.0.1.21 (IPv4), 2b:0c:00:15, 1.4.2, 1a2b]"))));
}

// Nothing is sent, so nothing is waited for: the answering devices are never asked.
TEST_F(ScannerTest, CancelBeforeTheFirstSocketEndsAtOnce) {
    auto scanner = makeScanner();
    ScanRecorder scan;
    scan.start(*scanner, {host(20), host(21), host(22)});
    runUntilDone(scanner->cancel());
    scan.waitUntilClosed();

    EXPECT_TRUE(scan.devices.empty());
    EXPECT_TRUE(log.contains(QStringLiteral("INFO Scan Cancelled! (0 of 3 completed)")));
    EXPECT_TRUE(network.device(0).cnapRequests().isEmpty());
}

TEST_F(ScannerTest, CancelWaitsForProbesInFlightAndStillDeliversTheirFinds) {
    sim::CnapFaults slow;
    slow.replyDelay = 200ms;
    network.device(0).setCnapFaults(slow);
    auto scanner = makeScanner(withoutBootloaders());
    ScanRecorder scan;
    QList<QHostAddress> addresses{host(20)};
    // More addresses than the pool has ports, so the sweep is still starting probes at the cancel.
    for (int n = 0; n < 150; ++n) {
        addresses.append(host(n + 100));
    }
    // Cancelled once the first device has its query, whose answer is still on its way.
    const QMetaObject::Connection cancelling =
        QObject::connect(&network.device(0), &sim::SimulatedDevice::cnapRequestReceived, &network.device(0),
                         [&] { ks::runDetached(scanner->cancel(), [](const QString &) {}); }, Qt::SingleShotConnection);
    scan.start(*scanner, addresses);
    scan.waitUntilClosed();
    QObject::disconnect(cancelling);

    ASSERT_EQ(scan.devices.size(), 1u);
    EXPECT_EQ(scan.devices[0]->name, QStringLiteral("Sim-Device-20"));
    const ks::ScannerProgress last = scan.progress.back();
    EXPECT_EQ(last.total, last.sent);
    EXPECT_EQ(last.done, last.sent);
    EXPECT_LE(last.sent, 101);
    EXPECT_EQ(log.filter(QStringLiteral("Scan Cancelled! (")).size(), 1);
}

// The pool's retries are an hour apart: only the cancel ends the send loop's wait for a port. A
// port given back goes at once to a caller still in line, so none taken afterwards shows that
// the cancelled wait has left it.
TEST_F(ScannerTest, ACancelWhileTheSendLoopWaitsForAPortStopsAtOnceAndTakesNoPortAfterwards) {
    std::vector<std::unique_ptr<ks::CNAPSocket>> held;
    for (int i = 0; i < ks::UDPSocketPurse::kPortCount; ++i) {
        held.push_back(runUntilDone(ks::CNAPSocket::connect(host(200))));
    }
    ks::ScannerTimings hourlyPortRetry = fast;
    hourlyPortRetry.portRetry = ks::RetryOptions{3, 30min, 0, 1h};
    auto scanner = makeScanner(hourlyPortRetry);
    ScanRecorder scan;
    scan.start(*scanner, {host(20), host(21)});
    // The sweep's own pause before its first socket was started first, so it has ended, and the
    // send loop waits for a port, once this one has.
    runUntilDone(ks::sleepFor(0ms, ks::CancelToken()));
    runUntilDone(scanner->cancel());
    scan.waitUntilClosed();
    held.clear();
    EXPECT_EQ(ks::UDPSocketPurse::instance().freePorts().size(), 100u);
    EXPECT_TRUE(network.device(0).cnapRequests().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("INFO Scan Cancelled! (0 of 2 completed)")));
}

TEST_F(ScannerTest, TheOwnerMayDropTheScannerRightAfterAskingForTheCancel) {
    sim::CnapFaults slow;
    slow.replyDelay = 100ms;
    network.device(0).setCnapFaults(slow);
    auto scanner = makeScanner();
    ScanRecorder scan;
    scan.start(*scanner, {host(20), host(21)});
    // Both probes are out.
    ASSERT_TRUE(testing_support::waitUntil([this] { return !network.device(1).cnapRequests().isEmpty(); }, 10s));
    auto cancelling = scanner->cancel();
    scanner.reset();
    runUntilDone(std::move(cancelling));
    scan.waitUntilClosed();
    EXPECT_EQ(scan.deviceNames(), (QStringList{"Sim-Device-20", "Sim-Device-21"}));
    EXPECT_TRUE(log.contains(QStringLiteral("INFO Scan Cancelled! (2 of 2 completed)")));
}

TEST_F(ScannerTest, TwoScannersAtOnceShareThePlaceholderPortsAndThePool) {
    auto first = makeScanner();
    auto second = makeScanner();
    ScanRecorder one;
    ScanRecorder two;
    one.start(*first, {host(20), host(21)});
    two.start(*second, {host(22), host(23)});
    one.waitUntilClosed();
    two.waitUntilClosed();
    EXPECT_EQ(one.deviceNames(), (QStringList{"Sim-Device-20", "Sim-Device-21"}));
    EXPECT_EQ(two.deviceNames(), (QStringList{"Sim-Device-22", "Sim-Device-23"}));
}

TEST_F(ScannerTest, AnEmptyListIsRefused) {
    auto scanner = makeScanner();
    EXPECT_THROW(scanner->scan({}), ks::ArgumentError);
}

} // namespace

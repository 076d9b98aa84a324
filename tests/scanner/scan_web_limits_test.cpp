#include "ks_firmware_loader/src/scanner/ks_device_scanner.h"

#include "tools/device_sim/src/simulated_network.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "run_until_done.h"
#include "wait_for_completer.h"

using namespace std::chrono_literals;

namespace {

// A device that answers WHO but not CFG, so the scan reads its information page instead.
class ScanWebLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        network.start();
        sim::CnapFaults cfgSilent;
        cfgSilent.cfgSilent = true;
        device().setCnapFaults(cfgSilent);
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents();
        network.stop();
    }

    sim::SimulatedDevice &device() { return network.device(0); }

    // The program's own wait for the WHO answer, which this thread's loop may read late on a
    // loaded machine; the silent CFG query waits as long.
    static ks::ScannerTimings withWebLimits(ks::HttpTimeouts web) {
        ks::ScannerTimings timings;
        timings.cnap.web = web;
        return timings;
    }

    std::vector<ks::KSDevicePtr> scan(const ks::ScannerTimings &timings) {
        auto scanner = testing_support::runUntilDone(ks::KSDeviceScanner::create(logger, timings));
        std::vector<ks::KSDevicePtr> devices;
        ks::Completer<> closed;
        ks::ScanJob job = scanner->scan({device().address()});
        const ks::Subscription subscription = job.events().listen(
            [&](const ks::ScannerEvent &event) {
                if (const auto *found = std::get_if<ks::KSDevicePtr>(&event)) {
                    devices.push_back(*found);
                }
            },
            {}, [&] { closed.complete(); });
        job.start();
        testing_support::waitFor(closed);
        return devices;
    }

    sim::SimulatedNetwork network{1, 70};
    testing_support::LogCapture capture{QStringLiteral("scan_web_limits_test")};
    ks::Logger &logger = capture.logger();
};

// The page is due after the connect limit has run out, and long before the exchange limit.
TEST_F(ScanWebLimitsTest, AnInformationPageAnsweredLateStillGivesTheVersion) {
    sim::HttpFaults late;
    late.answerDelay = 300ms;
    device().setHttpFaults(late);
    const ks::ScannerTimings timings = withWebLimits(ks::HttpTimeouts{100ms, ks::HttpTimeouts().exchange});

    const std::vector<ks::KSDevicePtr> devices = scan(timings);

    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]->cfgVer, std::optional<QString>(QStringLiteral("1234")));
}

// The whole page would take seconds to trickle in and would give the version; the exchange limit
// ends it first.
TEST_F(ScanWebLimitsTest, ATricklingInformationPageCannotHoldTheScan) {
    sim::HttpFaults trickling;
    trickling.trickleInterval = 50ms;
    device().setHttpFaults(trickling);
    const ks::ScannerTimings timings = withWebLimits(ks::HttpTimeouts{100ms, 500ms});

    const std::vector<ks::KSDevicePtr> devices = scan(timings);

    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]->cfgVer, std::nullopt);
    EXPECT_EQ(ks::UDPSocketPurse::instance().freePorts().size(), 100u);
}

} // namespace

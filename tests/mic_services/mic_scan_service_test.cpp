/*
 * Tests the scan service over the fixture's two ports. The microphone is found and the silent port
 * is skipped after its timeout; a port that keeps streaming text is skipped when its probe reaches
 * its overall limit. Probes run side by side, ports that cannot be opened are skipped, and any
 * other probe failure fails the scan only after every probe has finished. Results are read from
 * the found list in the container and from the captured log lines.
 */
#include "tests/mic_services/mic_services_fixture.h"

#include "ks_tidewell_app/src/features/mic_update/application/port_list_worker.h"

namespace mic_services_test {
namespace {

using tidewell::MicListEntry;
using tidewell::MicShortInfo;

// The entry expected for the microphone port, with the product name taken from the fixture's map.
const MicShortInfo kListedMic{QStringLiteral("Mic 1"), QStringLiteral("Pelarine"),    kProductName,
                              QStringLiteral("v1.23"), QStringLiteral("0A:1B:2C:3D"), QStringLiteral("02-4F-1A-33-9C")};

class MicScanServiceTest : public MicServicesTest {
protected:
    QString scan(std::chrono::milliseconds replyTimeout = kReplyTimeout) {
        // The long default timeout lets real finds complete; kSilenceLimit is passed where a probe
        // must end by time.
        return failureOf(scanService(replyTimeout)->scan());
    }
};

TEST_F(MicScanServiceTest, FindsTheMicrophoneAndSkipsTheSilentPortClosingBoth) {
    EXPECT_EQ(scan(), QStringLiteral("no failure"));
    EXPECT_EQ(listRepo()->state(), QList<MicListEntry>({{kListedMic, kMicPort}}));
    EXPECT_EQ(logs.lines.filter(QStringLiteral("INFO")),
              QStringList({"INFO Scanning for mics...", "INFO Found mic on ttyMIC0!", "INFO Mic scan complete!"}));
    EXPECT_TRUE(logs.lines.contains(QStringLiteral("CONFIG Timeout on ttyS1")));
    // Both ports are closed after the scan, whether or not a microphone was found on them.
    EXPECT_TRUE(waitUntil([this] { return !microphone.isConnected() && !silent.isConnected(); }));
    // The silent port got the first probe command, and nothing after it timed out.
    EXPECT_EQ(silent.receivedLines(), QStringList{QStringLiteral("ping")});
}

TEST_F(MicScanServiceTest, APortThatKeepsPrintingTextIsSkippedWhenItsProbeReachesItsOverallLimit) {
    // The silent port streams text at this line rate, so lines keep arriving while no reply to the
    // probe ever does; only the overall limit ends that probe.
    silent.output().setLineRate(230400);
    silent.startTalking();
    EXPECT_EQ(scan(kSilenceLimit), QStringLiteral("no failure"));
    EXPECT_EQ(listRepo()->state(), QList<MicListEntry>({{kListedMic, kMicPort}}));
    EXPECT_TRUE(logs.lines.contains(QStringLiteral("CONFIG Timeout on ttyS1")));
    silent.stopTalking();
}

TEST_F(MicScanServiceTest, TheProbesRunSideBySide) {
    EXPECT_EQ(scan(), QStringLiteral("no failure"));
    // The silent port comes first in the list; one probe after the other would wait out its
    // time-out before the microphone is even asked.
    const QStringList outcomes = logs.lines.filter(QRegularExpression(QStringLiteral("Found|Timeout")));
    // The find is logged before the timeout, which happens only if the microphone's probe did not
    // wait behind the silent port's.
    EXPECT_EQ(outcomes, QStringList({"INFO Found mic on ttyMIC0!", "CONFIG Timeout on ttyS1"}));
}

TEST_F(MicScanServiceTest, APortThatCannotBeOpenedIsSkipped) {
    refuseOpen(kSilentPort);
    EXPECT_EQ(scan(), QStringLiteral("no failure"));
    EXPECT_EQ(listRepo()->state(), QList<MicListEntry>({{kListedMic, kMicPort}}));
    // The refused open is logged once as SEVERE, and no connection is ever made to the silent
    // port.
    EXPECT_EQ(logs.lines.filter(QStringLiteral("SEVERE")).size(), 1);
    EXPECT_EQ(silent.connections(), 0);
}

TEST_F(MicScanServiceTest, AnEntryWithoutDisplayNameIsListedAsNotAvailable) {
    productNames = std::make_shared<FixedProductNames>(
        QMap<QString, std::optional<QString>>{{QStringLiteral("Pelarine"), std::nullopt}});
    EXPECT_EQ(scan(), QStringLiteral("no failure"));
    ASSERT_EQ(listRepo()->state().size(), 1);
    // In the found list a missing display name appears as lower-case n/a.
    EXPECT_EQ(listRepo()->state().at(0).info.productName, QStringLiteral("n/a"));
}

TEST_F(MicScanServiceTest, AnyOtherProbeFailureFailsTheScanAfterEveryProbeKeepingTheFinds) {
    // Letting the second port answer with a model the product map lacks turns its probe failure
    // into something other than a timeout.
    silent.console().silent = false;
    silent.state().model = QStringLiteral("Lorvi");
    // The failure names the port and wraps the product map's error, while the microphone found on
    // the other port stays listed.
    EXPECT_EQ(scan(), QStringLiteral("Exception: Mic scan failed on ttyS1: Exception: No product map entry for Lorvi"));
    EXPECT_EQ(listRepo()->state(), QList<MicListEntry>({{kListedMic, kMicPort}}));
    EXPECT_FALSE(logs.lines.contains(QStringLiteral("INFO Mic scan complete!")));
    EXPECT_TRUE(waitUntil([this] { return !microphone.isConnected() && !silent.isConnected(); }));
}

TEST_F(MicScanServiceTest, EachScanStartsFromAnEmptyList) {
    listRepo()->add(kListedMic, QStringLiteral("ttyOLD"));
    // With no ports at all, the old entry is still removed, which shows the list is emptied at the
    // start of each scan.
    setPorts({});
    EXPECT_EQ(scan(), QStringLiteral("no failure"));
    EXPECT_TRUE(listRepo()->state().isEmpty());
}

TEST_F(MicScanServiceTest, AListingThatFailsOnItsWorkerEndsTheScanWithItsError) {
    tidewell::MicScanOptions options;
    // The port listing runs on a worker that throws, so no port is opened and the scan fails with
    // the worker's own error text.
    options.listPorts = [] {
        return tidewell::PortListWorker::run([]() -> QStringList { throw ks::Exception(QStringLiteral("no ports")); });
    };
    const auto service = std::make_shared<tidewell::MicScanService>(container, productNames, options);
    EXPECT_EQ(failureOf(service->scan()), QStringLiteral("Exception: no ports"));
    EXPECT_EQ(microphone.connections(), 0);
}

} // namespace
} // namespace mic_services_test

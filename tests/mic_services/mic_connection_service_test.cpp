/*
 * Tests the microphone connection service against a simulated microphone and a silent port. It
 * covers connecting by hand or from a scanned entry, refusing a second connection, a port that
 * cannot be opened, a silent console, unplugs during and after a connect, reconnect, disconnect,
 * and closing when the application ends. Each test reads the outcome from the connection
 * repository in the shared provider container, the simulator's received lines and state, the
 * captured log lines and the notice area. connectionService() makes a fresh service on each call,
 * so whatever one call leaves behind is seen only through the container.
 */
#include "tests/mic_services/mic_services_fixture.h"

namespace mic_services_test {
namespace {

using tidewell::MicConnectionService;
using tidewell::MicInfo;
using tidewell::MicShortInfo;

// The notice expected after the link fails while connected. Three tests compare it in full.
const QString kConnectionLost = QStringLiteral("Device connection lost. Was the serial device unplugged?");

// What the simulated microphone reports, read in full.
MicInfo simulatedInfo() {
    // Every field the simulator reports by default when all of them are read. Tests edit a copy
    // for the values a scan supplied or the microphone did not report.
    MicInfo info;
    info.name = QStringLiteral("Mic 1");
    info.battery = QStringLiteral("GOOD");
    info.model = QStringLiteral("Pelarine");
    info.productName = kProductName;
    info.version = QStringLiteral("v1.23");
    info.pid = QStringLiteral("0A:1B:2C:3D");
    info.rfpi = QStringLiteral("01-22-33-44-55");
    info.dectRegion = QStringLiteral("EU");
    info.ipei = QStringLiteral("02-4F-1A-33-9C");
    info.privacyMode = QStringLiteral("A");
    return info;
}

class MicConnectionServiceTest : public MicServicesTest {
protected:
    // Returns the failure text of a connect with no scanned info. A shorter reply timeout is
    // passed only where a silent console must time out.
    QString connectFails(const QString &port, std::chrono::milliseconds replyTimeout = kReplyTimeout) {
        return failureOf(connectionService(replyTimeout)->connect(port, std::nullopt));
    }
};

TEST_F(MicConnectionServiceTest, ConnectSwitchesTheWatchdogOffAndDisconnectOnAgainThenClosesThePort) {
    ASSERT_TRUE(microphone.state().watchdogEnabled);
    const auto connection = connect();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->info, simulatedInfo());
    EXPECT_FALSE(microphone.state().watchdogEnabled);
    // Only the first two lines are compared: ping comes first, and the watchdog is switched off
    // before any info is read.
    EXPECT_EQ(microphone.receivedLines().mid(0, 2), QStringList({"ping", "watchdog off"}));

    runUntilDone(connectionService()->disconnect());
    EXPECT_TRUE(microphone.state().watchdogEnabled);
    EXPECT_EQ(connectionRepo()->state(), nullptr);
    // The target the test still holds must itself be closed, not merely dropped from the
    // repository.
    EXPECT_TRUE(connection->target->isClosed());
    EXPECT_TRUE(waitUntil([this] { return !microphone.isConnected(); }));
    EXPECT_EQ(logs.lines.filter(QStringLiteral("INFO")),
              QStringList({"INFO Connecting to microphone on port ttyMIC0...", "INFO Mic on port ttyMIC0 connected",
                           "INFO Disconnecting microphone...", "INFO Microphone disconnected!"}));
}

TEST_F(MicConnectionServiceTest, AConnectFromTheFoundListReadsOnlyWhatTheScanDidNot) {
    // The scanned entry supplies the name, product name, version, pid and ipei, so the connect has
    // to read only the remaining values.
    const MicShortInfo scanned{QStringLiteral("Scanned"),     QStringLiteral("Pelarine"),
                               QStringLiteral("n/a"),         QStringLiteral("v0.9"),
                               QStringLiteral("11:22:33:44"), QStringLiteral("01-01-01-01-01")};
    // Clearing rfpi in the simulator makes it report no value, so the expected info must hold none
    // rather than empty text.
    microphone.state().rfpi.reset();
    runUntilDone(connectionService()->connect(kMicPort, scanned));
    ASSERT_NE(connectionRepo()->state(), nullptr);
    MicInfo expected = simulatedInfo();
    expected.name = scanned.name;
    expected.productName = scanned.productName;
    expected.version = scanned.version;
    expected.pid = scanned.pid;
    expected.ipei = scanned.ipei;
    // Not locked to a base station: a value the microphone did not report.
    expected.rfpi.reset();
    EXPECT_EQ(connectionRepo()->state()->info, expected);
    // After ping and watchdog off, exactly four reads follow, and none of them repeats what the
    // scan gave.
    EXPECT_EQ(microphone.receivedLines(),
              QStringList({"ping", "watchdog off", "battery", "base_station", "dect locale", "shadeon"}));
}

TEST_F(MicConnectionServiceTest, ByHandAnEntryWithoutDisplayNameGivesUpperCaseNotAvailable) {
    // The product map is replaced before any service is made, because each service is built from
    // the current productNames.
    productNames = std::make_shared<FixedProductNames>(
        QMap<QString, std::optional<QString>>{{QStringLiteral("Pelarine"), std::nullopt}});
    // A connect by hand shows a missing display name as upper-case N/A, while the scan test below
    // lists it as lower-case n/a.
    EXPECT_EQ(connect()->info.productName, QStringLiteral("N/A"));
}

TEST_F(MicConnectionServiceTest, ASecondConnectFailsBeforeOpeningAnything) {
    connect();
    // Recorded after the first connect, so the checks below show that the refused connects opened
    // nothing on either port.
    const int connections = microphone.connections();
    EXPECT_EQ(connectFails(kMicPort), QStringLiteral("Exception: Already connected to a microphone"));
    EXPECT_EQ(connectFails(kSilentPort), QStringLiteral("Exception: Already connected to a microphone"));
    EXPECT_EQ(microphone.connections(), connections);
    EXPECT_EQ(silent.connections(), 0);
}

TEST_F(MicConnectionServiceTest, APortThatCannotBeOpenedShowsANoticeAndCompletes) {
    refuseOpen(kMicPort);
    // The connect task completes without a failure; the notice and the warning log line are the
    // only signs that it failed.
    EXPECT_EQ(connectFails(kMicPort), QStringLiteral("no failure"));
    EXPECT_EQ(messageArea.message(), QStringLiteral("Device not available. Rescan to show available devices"));
    EXPECT_TRUE(logs.lines.contains(QStringLiteral("WARNING Connection failed on port ttyMIC0")));
    EXPECT_EQ(connectionRepo()->state(), nullptr);
}

TEST_F(MicConnectionServiceTest, AConnectToASilentMicrophoneFailsAndFreesThePortForALaterConnect) {
    microphone.console().silent = true;
    // The short limit makes ping time out. The port must be freed, so the second connect below
    // succeeds and the connection count reaches 2.
    EXPECT_EQ(connectFails(kMicPort, kSilenceLimit), QStringLiteral("ping: _debugCmd: no response (timeout)"));
    EXPECT_EQ(connectionRepo()->state(), nullptr);
    EXPECT_TRUE(waitUntil([this] { return !microphone.isConnected(); }));

    microphone.console().silent = false;
    EXPECT_NE(connect(), nullptr);
    EXPECT_EQ(microphone.connections(), 2);
}

TEST_F(MicConnectionServiceTest, AnUnplugWhileConnectedClearsEverythingAndShowsTheNotice) {
    const auto connection = connect();
    // A found-list entry is added so the test can show that an unplug clears the found list too.
    listRepo()->add(MicShortInfo{}, kMicPort);
    int published = 0;
    const ks::Subscription watching =
        container.listen(tidewell::micConnectionRepoProvider, [&published] { ++published; });

    microphone.unplug();
    ASSERT_TRUE(waitUntil([this] { return connectionRepo()->state() == nullptr; }));
    // Exactly one publish: the repository goes to null once, not once for each cleanup step.
    EXPECT_EQ(published, 1);
    EXPECT_TRUE(connection->target->isClosed());
    EXPECT_TRUE(listRepo()->state().isEmpty());
    EXPECT_TRUE(waitUntil([this] { return messageArea.message() == kConnectionLost; }));
    EXPECT_EQ(logs.lines.filter(QStringLiteral("SEVERE")),
              QStringList{QStringLiteral("SEVERE Exception: Was the serial device unpluged?")});

    // A fresh connect after the unplug switches the watchdog off again, which shows that the port
    // and the held state were fully reset.
    EXPECT_NE(connect(), nullptr);
    EXPECT_FALSE(microphone.state().watchdogEnabled);
}

TEST_F(MicConnectionServiceTest, TheErrorWatchOutlivesTheServiceThatConnected) {
    // The service is a temporary released at the end of this statement, so only the connection can
    // still react to the unplug.
    runUntilDone(connectionService()->connect(kMicPort, std::nullopt));
    // No service is held any longer; the watch belongs to the connection.
    microphone.unplug();
    EXPECT_TRUE(waitUntil([this] { return connectionRepo()->state() == nullptr; }));
    EXPECT_TRUE(waitUntil([this] { return messageArea.message() == kConnectionLost; }));
}

TEST_F(MicConnectionServiceTest, AnUnplugDuringConnectClosesThePortAndFailsTheConnect) {
    // Replies are held so that the unplug lands while ping is still waiting for its answer.
    microphone.holdReplies();
    auto connecting = connectionService()->connect(kMicPort, std::nullopt);
    ASSERT_TRUE(waitUntil([this] { return microphone.receivedLines().size() == 1 && microphone.holdingReply(); }));
    microphone.unplug();
    // The error watch closes the port, but only after the waiting command has had the link error.
    EXPECT_EQ(failureOf(std::move(connecting)), QStringLiteral("ping: Was the serial device unpluged?"));
    EXPECT_EQ(connectionRepo()->state(), nullptr);
    EXPECT_TRUE(waitUntil([this] { return messageArea.message() == kConnectionLost; }));

    // Held replies are released before the next connect, so it gets normal answers.
    microphone.releaseReplies();
    EXPECT_NE(connect(), nullptr);
}

TEST_F(MicConnectionServiceTest, ReconnectRefreshesOnlyTheVersionAndSwitchesTheWatchdogOffAgain) {
    const auto before = connect();
    // Watchdog, version and model are changed on the simulator behind the connection's back; only
    // the version is expected to reach the new info.
    microphone.state().watchdogEnabled = true;
    microphone.state().version = QStringLiteral("v1.24");
    microphone.state().model = QStringLiteral("Lorvi");
    runUntilDone(connectionService()->reconnect());
    const auto after = connectionRepo()->state();
    // A new connection record is published, but it keeps the same target, so the port is not
    // reopened.
    EXPECT_NE(after, before);
    EXPECT_EQ(after->target, before->target);
    // The model stays as before in the info, even though the simulator now reports Lorvi.
    EXPECT_EQ(after->info, before->info.copyWith(QStringLiteral("v1.24")));
    EXPECT_FALSE(microphone.state().watchdogEnabled);
    EXPECT_TRUE(logs.lines.contains(QStringLiteral("INFO Mic reconnected!")));
}

TEST_F(MicConnectionServiceTest, DisconnectFromAMicrophoneThatNoLongerAnswersStillClosesThePort) {
    const auto connection = connect();
    microphone.console().silent = true;
    // A silent console makes the hibernation step of disconnect time out, yet the port is still
    // closed and the repository cleared.
    EXPECT_EQ(failureOf(connectionService(kSilenceLimit)->disconnect()),
              QStringLiteral("setHibernation: _debugCmd: no response (timeout)"));
    EXPECT_EQ(messageArea.message(), QStringLiteral("Device connection lost..."));
    EXPECT_EQ(connectionRepo()->state(), nullptr);
    EXPECT_TRUE(connection->target->isClosed());
    EXPECT_TRUE(waitUntil([this] { return !microphone.isConnected(); }));
}

TEST_F(MicConnectionServiceTest, APortStillHeldWhenTheApplicationEndsIsClosed) {
    std::shared_ptr<ks::MicTarget> target;
    {
        // A container of its own, destroyed at the closing brace while the service and connection
        // are still held. Only the target pointer escapes the block.
        tidewell::ProviderContainer application;
        const auto service = std::make_shared<MicConnectionService>(application, productNames, kReplyTimeout);
        runUntilDone(service->connect(kMicPort, std::nullopt));
        target = application.read(tidewell::micConnectionRepoProvider)->state()->target;
    }
    EXPECT_TRUE(target->isClosed());
    EXPECT_TRUE(waitUntil([this] { return !microphone.isConnected(); }));
}

TEST_F(MicConnectionServiceTest, WithoutAConnectionReconnectAndDisconnectFail) {
    // With no connection held, both calls fail at once with the same message.
    EXPECT_EQ(failureOf(connectionService()->reconnect()), QStringLiteral("Exception: No connection to a microphone"));
    EXPECT_EQ(failureOf(connectionService()->disconnect()), QStringLiteral("Exception: No connection to a microphone"));
}

} // namespace
} // namespace mic_services_test

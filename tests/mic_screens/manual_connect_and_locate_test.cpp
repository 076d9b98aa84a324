#include "mic_screen_fixture.h"

#include "bench/event_loop_stall_meter.h"
#include "bench/mic_simulator_process.h"

#include "ks_firmware_loader/src/mic/mic_target.h"
#include "ks_firmware_loader/src/mic/serial_reader.h"

#include <QQuickItem>

#include <functional>

namespace mic_screens_test {
namespace {

class ManualConnectTest : public MicScreenTest {
protected:
    QString fieldText() const { return findVisible(QStringLiteral("portComboBox"))->property("displayText").toString(); }
    bool dialogOpen() const {
        return popupVisible(QStringLiteral("manualConnectDialog"));
    }
};

TEST_F(ManualConnectTest, WithoutPortsSaysSoAndConnectStaysDisabled) {
    setPorts({});
    showMicrophonesTab();
    openManualConnect();
    EXPECT_EQ(textOf(QStringLiteral("noPortsText")), QStringLiteral("No ports available"));
    EXPECT_FALSE(enabled(QStringLiteral("connectButton")));
    EXPECT_EQ(fieldText(), QString());
}

TEST_F(ManualConnectTest, AListingThatFailsShowsNoPortsAndLogsAWarning) {
    qputenv("KS_SERIAL_FAULTS", "*=refuse-list");
    showMicrophonesTab();
    openManualConnect();
    EXPECT_EQ(textOf(QStringLiteral("noPortsText")), QStringLiteral("No ports available"));
    EXPECT_FALSE(enabled(QStringLiteral("connectButton")));
    EXPECT_TRUE(loggedStart(presentationLog, QStringLiteral("WARNING SerialSelectionWidget: cannot list the ports: ")))
        << presentationLog.lines.join(u'\n').toStdString();
}

TEST_F(ManualConnectTest, APortChosenThenCancelledStaysStoredWithAnEmptyField) {
    addSilentPort();
    showMicrophonesTab();
    openManualConnect();
    EXPECT_FALSE(enabled(QStringLiteral("connectButton")));
    choosePort(kMicPort);
    ASSERT_TRUE(waitFor([this] { return fieldText() == kMicPort; }));
    EXPECT_TRUE(enabled(QStringLiteral("connectButton")));
    click(findVisible(QStringLiteral("cancelButton")));
    ASSERT_TRUE(waitFor([this] { return !dialogOpen(); }));

    openManualConnect();
    EXPECT_EQ(fieldText(), QString());
    EXPECT_TRUE(enabled(QStringLiteral("connectButton")));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Manual Connect: Port ttyMIC0 selected")));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Manual Connect: Cancel button pressed")));
}

TEST_F(ManualConnectTest, CancelAndEscapeEachCloseWithTheCancelLine) {
    showMicrophonesTab();
    const std::function<void()> closings[] = {
        [this] { click(findVisible(QStringLiteral("cancelButton"))); },
        [this] { pressKey(Qt::Key_Escape); },
    };
    int closed = 0;
    for (const std::function<void()> &close : closings) {
        openManualConnect();
        close();
        ASSERT_TRUE(waitFor([this] { return !dialogOpen(); })) << "closing " << closed;
        ++closed;
        EXPECT_EQ(presentationLog.lines.count(QStringLiteral("CONFIG Manual Connect: Cancel button pressed")), closed);
    }
}

TEST_F(ManualConnectTest, ConnectClosesAtOnceAndConnects) {
    showMicrophonesTab();
    openManualConnect();
    choosePort(kMicPort);
    click(findVisible(QStringLiteral("connectButton")));
    ASSERT_TRUE(waitFor([this] { return !dialogOpen(); }));
    EXPECT_EQ(textOf(QStringLiteral("micConnectionBusyText")), QStringLiteral("Connecting to microphone..."));
    ASSERT_TRUE(waitFor([this] { return panelShown(); }));
    EXPECT_EQ(textOf(QStringLiteral("nameText")), QStringLiteral("Mic 1"));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Manual Connect: Connect button pressed")));
    EXPECT_FALSE(logged(presentationLog, QStringLiteral("CONFIG Manual Connect: Cancel button pressed")));
}

TEST_F(ManualConnectTest, ARefreshAfterThePortWentEmptiesTheFieldButKeepsTheName) {
    addSilentPort();
    showMicrophonesTab();
    openManualConnect();
    choosePort(kSilentPort);
    ASSERT_TRUE(waitFor([this] { return fieldText() == kSilentPort; }));
    setPorts({{kMicPort, microphone.path()}});
    click(findVisible(QStringLiteral("refreshPortsButton")));
    ASSERT_TRUE(waitFor([this] { return fieldText().isEmpty(); }));
    EXPECT_EQ(find(QStringLiteral("ManualConnectBtn"))->property("chosenPort").toString(), kSilentPort);
    EXPECT_TRUE(enabled(QStringLiteral("connectButton")));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG SerialSelectionWidget: Refresh pressed")));
}

TEST_F(ManualConnectTest, ARefreshKeepsAPortThatIsStillListed) {
    addSilentPort();
    showMicrophonesTab();
    openManualConnect();
    choosePort(kMicPort);
    click(findVisible(QStringLiteral("refreshPortsButton")));
    EXPECT_EQ(fieldText(), kMicPort);
}

class LocateTest : public MicScreenTest {
protected:
    void scanAndLocate() {
        showMicrophonesTab();
        scanWithButton();
        ASSERT_NE(row(kMicPort), nullptr);
        click(findVisible(QStringLiteral("locateButton"), row(kMicPort)));
    }
    bool locateIdle() const {
        const QQuickItem *found = row(kMicPort);
        return found != nullptr && findVisible(QStringLiteral("locateButton"), found) != nullptr;
    }
};

TEST_F(LocateTest, BeepsThenRunsTheLedTestAndLetsThePortGo) {
    scanAndLocate();
    ASSERT_TRUE(waitFor([this] { return linesReceived(QStringLiteral("led_test")) == 1; }));
    ASSERT_TRUE(waitFor([this] { return locateIdle(); }));
    const QStringList lines = microphone.receivedLines();
    EXPECT_LT(lines.lastIndexOf(QStringLiteral("beep 1000 500 3")), lines.lastIndexOf(QStringLiteral("led_test")));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG LocateBtn pressed: ") + kMicPort));
    // Closed again: the port opens for the next user.
    ks::MicTarget again(kMicPort);
    again.close();
}

TEST_F(LocateTest, ALocateRightAfterAScanNeverHoldsUpTheWindow) {
    // A blocking open holds the window for the rest of the read worker's wait, nearly all of it
    // right after a scan's last reply; half of it stands clear of a busy machine's stalls. The
    // update bench holds a reconnect to 50 ms.
    constexpr double kLongestBlockMs = ks::SerialReader::kWaitLimit.count() / 2.0;
    // In a process of its own: an open waits on this thread for a simulator on its loop.
    const MicSimulatorProcess simulator(socketDir.filePath(QStringLiteral("process.sock")), false);
    qputenv("KS_SERIAL_PORTS", simulator.ports().toLocal8Bit());
    showMicrophonesTab();
    click(findVisible(QStringLiteral("ScanBtn")));
    // Pressed as soon as the row shows, while the scan's read worker may still hold the port.
    QQuickItem *locate = nullptr;
    ASSERT_TRUE(waitFor([&] {
        locate = row(kMicPort) == nullptr ? nullptr : findVisible(QStringLiteral("locateButton"), row(kMicPort));
        return locate != nullptr && locate->isEnabled();
    }, 10s));
    EventLoopStallMeter stalls;
    stalls.start();
    click(locate);
    ASSERT_TRUE(waitFor([this] { return findVisible(QStringLiteral("locateBusyIndicator"), row(kMicPort)) != nullptr; }));
    ASSERT_TRUE(waitFor([this] { return locateIdle(); }, 10s));
    stalls.stop();
    EXPECT_LT(stalls.longestMs(), kLongestBlockMs);
    EXPECT_FALSE(loggedStart(presentationLog, QStringLiteral("SEVERE")));
}

TEST_F(LocateTest, ShowsTheSpinnerOnItsRowWhileRunning) {
    microphone.console().replyDelay = 400ms;
    scanAndLocate();
    ASSERT_TRUE(waitFor([this] { return findVisible(QStringLiteral("locateBusyIndicator"), row(kMicPort)) != nullptr; }));
    EXPECT_TRUE(enabled(QStringLiteral("ScanBtn")));
    EXPECT_TRUE(findVisible(QStringLiteral("ConnectBtn"), row(kMicPort))->isEnabled());
    ASSERT_TRUE(waitFor([this] { return locateIdle(); }));
}

TEST_F(LocateTest, APortHeldElsewhereReturnsToLocateAndLogsTheFailure) {
    showMicrophonesTab();
    scanWithButton();
    refuseOpen(kMicPort);
    click(findVisible(QStringLiteral("locateButton"), row(kMicPort)));
    ASSERT_TRUE(waitFor([this] { return loggedStart(presentationLog, QStringLiteral("SEVERE")); }));
    EXPECT_TRUE(locateIdle());
    bool named = false;
    for (const QString &line : presentationLog.lines) {
        named = named || (line.startsWith(QStringLiteral("SEVERE")) && line.contains(QStringLiteral("micConnect_widget: LocateBtn: ")));
    }
    EXPECT_TRUE(named) << presentationLog.lines.join(u'\n').toStdString();
    EXPECT_FALSE(shown(QStringLiteral("snackBar")));
}

TEST_F(LocateTest, ARescanWhileLocatingFindsThePortBusyAndTheLocateStillEnds) {
    microphone.console().replyDelay = 300ms;
    scanAndLocate();
    ASSERT_TRUE(waitFor([this] { return findVisible(QStringLiteral("locateBusyIndicator"), row(kMicPort)) != nullptr; }));
    click(findVisible(QStringLiteral("ScanBtn")));
    ASSERT_TRUE(waitFor([this] { return linesReceived(QStringLiteral("led_test")) == 1; }, 10s));
    ASSERT_TRUE(waitFor([this] { return enabled(QStringLiteral("ScanBtn")) && !shown(QStringLiteral("micScanBusyIndicator")); }, 10s));
    // The Locate's target was closed when it ended: the port opens again.
    ASSERT_TRUE(waitFor([] {
        try {
            ks::MicTarget again(kMicPort);
            again.close();
            return true;
        } catch (...) {
            return false;
        }
    }));
}

} // namespace
} // namespace mic_screens_test

/*
 * Two fixtures share the microphone screens. ManualConnectTest drives the manual connect dialog
 * over port lists given by setPorts and addSilentPort, or made to fail through an environment
 * variable, and checks choosing, cancelling, escaping, connecting and refreshing. LocateTest
 * scans, then presses Locate on the microphone's row, expecting a beep before led_test and the
 * port free to open again afterwards. PortReleaseRegistry lets one test hold the port as a read
 * worker would, while others refuse the open or rescan during a Locate.
 */
#include "mic_screen_fixture.h"

#include "ks_firmware_loader/src/mic/mic_target.h"
#include "ks_firmware_loader/src/mic/port_release_registry.h"

#include <QQuickItem>

#include <functional>
#include <future>

namespace mic_screens_test {
namespace {

class ManualConnectTest : public MicScreenTest {
protected:
    // Reads the combo box's displayText, which is what the field shows rather than the port stored
    // behind it.
    QString fieldText() const { return findVisible(QStringLiteral("portComboBox"))->property("displayText").toString(); }
    bool dialogOpen() const {
        return popupVisible(QStringLiteral("manualConnectDialog"));
    }
};

TEST_F(ManualConnectTest, WithoutPortsSaysSoAndConnectStaysDisabled) {
    // The list is emptied before the tab is shown, so the dialog opens with no ports.
    setPorts({});
    showMicrophonesTab();
    openManualConnect();
    EXPECT_EQ(textOf(QStringLiteral("noPortsText")), QStringLiteral("No ports available"));
    EXPECT_FALSE(enabled(QStringLiteral("connectButton")));
    EXPECT_EQ(fieldText(), QString());
}

TEST_F(ManualConnectTest, AListingThatFailsShowsNoPortsAndLogsAWarning) {
    // Set before the tab is shown, so the listing done when the dialog opens fails and is logged
    // as a warning.
    qputenv("KS_SERIAL_FAULTS", "*=refuse-list");
    showMicrophonesTab();
    openManualConnect();
    EXPECT_EQ(textOf(QStringLiteral("noPortsText")), QStringLiteral("No ports available"));
    EXPECT_FALSE(enabled(QStringLiteral("connectButton")));
    EXPECT_TRUE(loggedStart(presentationLog, QStringLiteral("WARNING SerialSelectionWidget: cannot list the ports: ")))
        << presentationLog.lines.join(u'\n').toStdString();
}

// Cancelling keeps the chosen port stored: on reopening, the field is empty but Connect is already
// enabled.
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
    // Each pass opens the dialog and closes it one way; the cancel line count rises by one each
    // time, so Escape logs the same line as the Cancel button.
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

// The dialog closes before the connection finishes, and the busy text shows until the panel
// appears.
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
    // The refreshed list no longer holds the silent port, so the field empties while
    // ManualConnectBtn keeps it as chosenPort and Connect stays enabled.
    setPorts({{kMicPort, microphone.path()}});
    click(findVisible(QStringLiteral("refreshPortsButton")));
    ASSERT_TRUE(waitFor([this] { return fieldText().isEmpty(); }));
    EXPECT_EQ(find(QStringLiteral("ManualConnectBtn"))->property("chosenPort").toString(), kSilentPort);
    EXPECT_TRUE(enabled(QStringLiteral("connectButton")));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG SerialSelectionWidget: Refresh pressed")));
}

// A refresh with the chosen port still listed leaves it in the field.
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
    // A failed ASSERT here ends only this helper, so tests that must stop there wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void scanAndLocate() {
        showMicrophonesTab();
        scanWithButton();
        ASSERT_NE(row(kMicPort), nullptr);
        click(findVisible(QStringLiteral("locateButton"), row(kMicPort)));
    }
    // As scanAndLocate, with the microphone holding its replies: the Locate runs, its beep sent,
    // until the test releases them.
    void scanAndLocateWithRepliesHeld() {
        showMicrophonesTab();
        scanWithButton();
        ASSERT_NE(row(kMicPort), nullptr);
        // Held before the click, so the Locate is caught with its busy indicator up and a reply
        // pending.
        holdMicrophoneReplies();
        click(findVisible(QStringLiteral("locateButton"), row(kMicPort)));
        ASSERT_TRUE(waitFor([this] {
            return replyHeld() && findVisible(QStringLiteral("locateBusyIndicator"), row(kMicPort)) != nullptr;
        }));
    }
    // Idle means the row exists and shows its Locate button again rather than the busy indicator.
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
    // The last beep must come before the last led_test in what the microphone received.
    EXPECT_LT(lines.lastIndexOf(QStringLiteral("beep 1000 500 3")), lines.lastIndexOf(QStringLiteral("led_test")));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG LocateBtn pressed: ") + kMicPort));
    // Closed again: the port opens for the next user.
    ks::MicTarget again(kMicPort);
    again.close();
}

// Right after a scan the scan's read worker may still hold the port for the rest of its wait.
// Here it holds it until the test lets go: the Locate waits for it while the window runs on and
// draws, and then goes on. How long the window is held up at worst is bench/mic_locate_bench's.
TEST_F(LocateTest, ALocateWaitsForAPortStillHeldByAReadWorkerWhileTheWindowRunsOn) {
    showMicrophonesTab();
    scanWithButton();
    ASSERT_NE(row(kMicPort), nullptr);
    // Any earlier release of the port is awaited first; releasing then marks the port as held
    // until the promise is set.
    ks::PortReleaseRegistry &releases = ks::PortReleaseRegistry::instance();
    testing_support::runUntilDone(releases.released(kMicPort));
    std::promise<void> workerLetGo = releases.releasing(kMicPort);
    // Recorded so the test can show the Locate opened nothing while the port was held.
    const int connectionsBefore = microphone.connections();

    click(findVisible(QStringLiteral("locateButton"), row(kMicPort)));
    ASSERT_TRUE(waitFor([this] { return findVisible(QStringLiteral("locateBusyIndicator"), row(kMicPort)) != nullptr; }));
    // One frame is drawn while the Locate waits, showing the window keeps running.
    waitForFrames(1);
    // The Locate still waits for the release: another wait for it does not end at once, as it
    // would once a blocking open had taken the release.
    QCoro::Task<> alsoWaiting = releases.released(kMicPort);
    EXPECT_FALSE(alsoWaiting.isReady());
    EXPECT_EQ(microphone.connections(), connectionsBefore);
    EXPECT_EQ(linesReceived(QStringLiteral("beep 1000 500 3")), 0);

    // Setting the promise lets the port go; the second waiter then finishes, and the Locate beeps
    // and runs led_test without a SEVERE line.
    workerLetGo.set_value();
    testing_support::runUntilDone(std::move(alsoWaiting));
    ASSERT_TRUE(waitFor([this] { return linesReceived(QStringLiteral("led_test")) == 1; }));
    ASSERT_TRUE(waitFor([this] { return locateIdle(); }));
    EXPECT_FALSE(loggedStart(presentationLog, QStringLiteral("SEVERE")));
}

// While the Locate runs, the Scan button and the row's Connect button stay enabled.
TEST_F(LocateTest, ShowsTheSpinnerOnItsRowWhileRunning) {
    ASSERT_NO_FATAL_FAILURE(scanAndLocateWithRepliesHeld());
    EXPECT_TRUE(enabled(QStringLiteral("ScanBtn")));
    EXPECT_TRUE(findVisible(QStringLiteral("ConnectBtn"), row(kMicPort))->isEnabled());
    microphone.releaseReplies();
    ASSERT_TRUE(waitFor([this] { return locateIdle(); }));
}

TEST_F(LocateTest, APortHeldElsewhereReturnsToLocateAndLogsTheFailure) {
    showMicrophonesTab();
    scanWithButton();
    // Opening the port is refused, so the Locate fails. The row returns to its Locate button and a
    // SEVERE line names the widget, with no snackbar.
    refuseOpen(kMicPort);
    click(findVisible(QStringLiteral("locateButton"), row(kMicPort)));
    ASSERT_TRUE(waitFor([this] { return loggedStart(presentationLog, QStringLiteral("SEVERE")); }));
    EXPECT_TRUE(locateIdle());
    bool named = false;
    for (const QString &line : presentationLog.lines) {
        // The flag is set once any SEVERE line names the Locate button of this widget.
        named = named || (line.startsWith(QStringLiteral("SEVERE")) && line.contains(QStringLiteral("micConnect_widget: LocateBtn: ")));
    }
    EXPECT_TRUE(named) << presentationLog.lines.join(u'\n').toStdString();
    EXPECT_FALSE(shown(QStringLiteral("snackBar")));
}

TEST_F(LocateTest, ARescanWhileLocatingFindsThePortBusyAndTheLocateStillEnds) {
    ASSERT_NO_FATAL_FAILURE(scanAndLocateWithRepliesHeld());
    // Recorded so the test can show the rescan made no new connection while the Locate held the
    // port.
    const int connectionsDuringLocate = microphone.connections();
    click(findVisible(QStringLiteral("ScanBtn")));
    ASSERT_TRUE(waitFor([this] { return enabled(QStringLiteral("ScanBtn")) && !shown(QStringLiteral("micScanBusyIndicator")); }, 10s));
    // The rescan found the port busy: it never reached the microphone.
    EXPECT_EQ(microphone.connections(), connectionsDuringLocate);
    ASSERT_TRUE(replyHeld());
    microphone.releaseReplies();
    ASSERT_TRUE(waitFor([this] { return linesReceived(QStringLiteral("led_test")) == 1; }, 10s));
    // The Locate's target was closed when it ended: the port opens again.
    ASSERT_TRUE(waitFor([] {
        // A construction that throws counts as the port still busy, and the wait tries again until
        // the port opens and closes cleanly.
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

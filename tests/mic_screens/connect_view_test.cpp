/*
 * Drives the microphone connect view through the MicScreenTest fixture, finding items by object
 * name, clicking them and reading their text and properties, with simulated microphones behind the
 * configured ports. The tests cover the hint shown before a scan, the scan spinner and the rows it
 * finds, the width of the port column, connecting from a row, a connect that keeps running while
 * the tab is left, and the notices and log lines for a failing probe, a port that cannot be
 * opened, a silent microphone and an unplugged one.
 */
#include "mic_screen_fixture.h"

#include <QQuickItem>

namespace mic_screens_test {
namespace {

class ConnectViewTest : public MicScreenTest {};

const QString kHint = QStringLiteral(
    "Press 'Scan' to find attached microphones.\nMake sure the microphones are not sleeping\n(shake to wake them up).");

TEST_F(ConnectViewTest, ShowsTheCableNoticeTheHintAndTheNoteBeforeAnyScan) {
    showMicrophonesTab();
    EXPECT_EQ(textOf(QStringLiteral("cableNoticeText")),
              QStringLiteral("Use of the Tidewell Microphone update tool requires the USB RS232 to Micro USB cable. "
                             "Kestrin part number 7302-00958."));
    EXPECT_EQ(textOf(QStringLiteral("micScanHintText")), kHint);
    EXPECT_EQ(textOf(QStringLiteral("oneAtATimeNoteText")), QStringLiteral("Note: You may only update one microphone at a time."));
    EXPECT_TRUE(enabled(QStringLiteral("ScanBtn")));
    EXPECT_TRUE(enabled(QStringLiteral("ManualConnectBtn")));
}

// Only a silent port is listed, so the scan finds nothing. The hint comes back and no row appears,
// and the button press is logged.
TEST_F(ConnectViewTest, AScanThatFindsNothingShowsTheHintAgain) {
    setPorts({{kSilentPort, silent.path()}});
    showMicrophonesTab();
    scanWithButton();
    EXPECT_EQ(textOf(QStringLiteral("micScanHintText")), kHint);
    EXPECT_EQ(row(kSilentPort), nullptr);
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG ScanBtn pressed")));
}

// The spinner must show, with both buttons disabled and the hint hidden, until the microphone's
// row appears; the test allows up to ten seconds for that. Then both buttons are enabled again.
TEST_F(ConnectViewTest, WhileScanningShowsASpinnerAndDisablesScanAndManualConnect) {
    addSilentPort();
    showMicrophonesTab();
    click(findVisible(QStringLiteral("ScanBtn")));
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("micScanBusyIndicator")); }));
    EXPECT_FALSE(enabled(QStringLiteral("ScanBtn")));
    EXPECT_FALSE(enabled(QStringLiteral("ManualConnectBtn")));
    EXPECT_FALSE(hintShown());
    ASSERT_TRUE(waitFor([this] { return row(kMicPort) != nullptr; }, 10s));
    EXPECT_TRUE(enabled(QStringLiteral("ScanBtn")));
    EXPECT_TRUE(enabled(QStringLiteral("ManualConnectBtn")));
}

TEST_F(ConnectViewTest, ARowShowsTheFoundMicrophoneWithPidOverIpei) {
    showMicrophonesTab();
    scanWithButton();
    const QQuickItem *found = row(kMicPort);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(textOf(QStringLiteral("nameCell"), found), QStringLiteral("Mic 1"));
    EXPECT_EQ(textOf(QStringLiteral("modelCell"), found), QStringLiteral("Pelarine Handheld Microphone"));
    EXPECT_EQ(textOf(QStringLiteral("versionCell"), found), QStringLiteral("v1.23"));
    // The cell shows the two identifiers on two lines, the first over the second.
    EXPECT_EQ(textOf(QStringLiteral("pidCell"), found), QStringLiteral("0A:1B:2C:3D\n02-4F-1A-33-9C"));
    EXPECT_EQ(textOf(QStringLiteral("portCell"), found), kMicPort);
    EXPECT_EQ(textOf(QStringLiteral("locateButton"), found), QStringLiteral("Locate"));
}

struct PortColumnCase {
    QString longPort;
    bool fitsWhole;
};

// Fills the list repository directly, without a scan, with a short port and a long one. The shared
// column width keeps both cells equally wide. The long name is truncated only when it exceeds the
// table, and the Locate button's right edge stays inside the table's right edge.
TEST_F(ConnectViewTest, ThePortColumnTakesTheLongestPortNameUpToTheTablesSpace) {
    const PortColumnCase cases[] = {{QStringLiteral("/dev/ttyUSB0"), true},
                                    {QStringLiteral("/dev/serial/by-id/") + QString(200, u'x'), false}};
    for (const PortColumnCase &column : cases) {
        SCOPED_TRACE(column.longPort.toStdString());
        const auto found = container_.read(tidewell::micListRepoProvider);
        found->clear();
        found->add(tidewell::MicShortInfo{}, kMicPort);
        found->add(tidewell::MicShortInfo{}, column.longPort);
        showMicrophonesTab();
        ASSERT_NE(row(column.longPort), nullptr);
        // Waits one frame so that layout has settled before widths and positions are read.
        waitForFrames(1);
        const QQuickItem *shortCell = findVisible(QStringLiteral("portCell"), row(kMicPort));
        const QQuickItem *longCell = findVisible(QStringLiteral("portCell"), row(column.longPort));
        EXPECT_FALSE(shortCell->property("truncated").toBool());
        EXPECT_EQ(longCell->property("truncated").toBool(), !column.fitsWhole);
        EXPECT_EQ(shortCell->width(), longCell->width());
        const QQuickItem *table = findVisible(QStringLiteral("micTableWidget"));
        const QQuickItem *locate = findVisible(QStringLiteral("LocateBtn"), row(column.longPort));
        EXPECT_LE(locate->mapToScene(QPointF(locate->width(), 0)).x(), table->mapToScene(QPointF(table->width(), 0)).x());
        // Leaves the tab and waits until the loader is gone, so the next case's showMicrophonesTab
        // builds the view anew from the refilled repository.
        click(find(QStringLiteral("networkDevicesTabButton")));
        ASSERT_TRUE(waitFor([this] { return findVisible(QStringLiteral("micLoaderWidget")) == nullptr; }));
    }
}

// Counts the lines the simulator has received before the click, so only the connect's own commands
// are examined. After its ping, no name or version query may follow, because the panel takes those
// values from the scan.
TEST_F(ConnectViewTest, ARowsConnectShowsThePanelFromTheScanWithoutAskingAgain) {
    showMicrophonesTab();
    scanWithButton();
    const int linesBeforeConnect = microphone.receivedLines().size();
    click(findVisible(QStringLiteral("ConnectBtn"), row(kMicPort)));
    ASSERT_TRUE(waitFor([this] { return panelShown(); }));
    EXPECT_EQ(textOf(QStringLiteral("nameText")), QStringLiteral("Mic 1"));
    EXPECT_EQ(textOf(QStringLiteral("micVersionWidget")), QStringLiteral("v1.23"));
    EXPECT_EQ(connectionRepo()->getInfo().model, QStringLiteral("Pelarine"));
    const QStringList afterConnect = microphone.receivedLines().mid(linesBeforeConnect);
    const qsizetype ping = afterConnect.indexOf(QStringLiteral("ping"));
    ASSERT_GE(ping, 0) << afterConnect.join(u',').toStdString();
    const QStringList afterPing = afterConnect.mid(ping);
    EXPECT_FALSE(afterPing.contains(QStringLiteral("name"))) << afterPing.join(u',').toStdString();
    EXPECT_FALSE(afterPing.contains(QStringLiteral("ver"))) << afterPing.join(u',').toStdString();
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG ConnectBtn pressed: ") + kMicPort));
}

// With replies held, the connect waits on its first answer while the tab is left and shown again.
// On return the busy text must still show.
TEST_F(ConnectViewTest, AConnectGoesOnWhileTheTabIsLeftAndShowsBusyOnReturn) {
    const QString otherPort = QStringLiteral("ttyMIC1");
    micsim::SimulatedMicrophone other;
    other.listenOnSocket(socketDir.filePath(QStringLiteral("other.sock")));
    setPorts({{kMicPort, microphone.path()}, {otherPort, other.path()}});
    showMicrophonesTab();
    scanWithButton();
    ASSERT_TRUE(waitFor([&] { return row(kMicPort) != nullptr && row(otherPort) != nullptr; }));
    const qsizetype otherLinesBefore = other.receivedLines().size();

    // The connect waits on its first reply until the tab is back.
    holdMicrophoneReplies();
    click(findVisible(QStringLiteral("ConnectBtn"), row(kMicPort)));
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("micConnectionBusyText")) && replyHeld(); }));
    click(find(QStringLiteral("networkDevicesTabButton")));
    ASSERT_TRUE(waitFor([this] { return findVisible(QStringLiteral("micLoaderWidget")) == nullptr; }));
    showMicrophonesTab();
    ASSERT_TRUE(replyHeld());
    EXPECT_EQ(textOf(QStringLiteral("micConnectionBusyText")), QStringLiteral("Connecting to microphone..."));
    // Had the tab offered the connect view again, a technician would connect the other one.
    if (row(otherPort) != nullptr) {
        click(findVisible(QStringLiteral("ConnectBtn"), row(otherPort)));
    }
    microphone.releaseReplies();

    ASSERT_TRUE(waitFor([this] { return panelShown(); }, 15s));
    // The connected microphone's watchdog is turned off, and the other microphone has no output
    // left to deliver before it is checked.
    ASSERT_TRUE(waitFor([&] { return !microphone.state().watchdogEnabled && other.output().idle(); }));
    EXPECT_TRUE(other.state().watchdogEnabled);
    EXPECT_EQ(other.receivedLines().size(), otherLinesBefore) << other.receivedLines().join(u',').toStdString();
}

// Unplugging while the first ping is held makes the probe fail for a reason other than silence.
// The spinner must then stop and Scan re-enable within ten seconds, with the hint back and a
// warning logged.
TEST_F(ConnectViewTest, AFailingProbeEndsTheSpinnerAndLogsTheScanFailure) {
    holdMicrophoneReplies();
    showMicrophonesTab();
    click(findVisible(QStringLiteral("ScanBtn")));
    // The cable goes while the probe waits for its first answer: a failure other than silence.
    ASSERT_TRUE(waitFor([this] { return linesReceived(QStringLiteral("ping")) == 1 && replyHeld(); }));
    microphone.unplug();
    ASSERT_TRUE(waitFor([this] { return enabled(QStringLiteral("ScanBtn")) && !shown(QStringLiteral("micScanBusyIndicator")); }, 10s));
    EXPECT_TRUE(hintShown());
    EXPECT_TRUE(loggedStart(presentationLog, QStringLiteral("WARNING micScanController: scan: ")))
        << presentationLog.lines.join(u'\n').toStdString();
}

// The refusal is injected after the scan, so only the connect's open fails. A red snackbar, the
// connect view and an application log warning must all follow.
TEST_F(ConnectViewTest, APortThatCannotBeOpenedOnConnectShowsTheRedNoticeAndTheConnectView) {
    showMicrophonesTab();
    scanWithButton();
    refuseOpen(kMicPort);
    click(findVisible(QStringLiteral("ConnectBtn"), row(kMicPort)));
    ASSERT_TRUE(waitFor([this] {
        return textOf(QStringLiteral("snackBarMessage")) ==
               QStringLiteral("Device not available. Rescan to show available devices");
    }));
    EXPECT_EQ(findVisible(QStringLiteral("snackBar"))->property("color").value<QColor>(), QColor(QStringLiteral("#F44336")));
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("micConnectWidget")); }));
    EXPECT_TRUE(logged(applicationLog, QStringLiteral("WARNING Connection failed on port ") + kMicPort));
}

// Manual connect to a silent microphone first shows the busy text, then returns to the connect
// view within ten seconds with a warning logged and no panel.
TEST_F(ConnectViewTest, ASilentMicrophoneReturnsToTheConnectViewWithTheConnectWarning) {
    microphone.console().silent = true;
    showMicrophonesTab();
    openManualConnect();
    choosePort(kMicPort);
    click(findVisible(QStringLiteral("connectButton")));
    ASSERT_TRUE(waitFor([this] { return textOf(QStringLiteral("micConnectionBusyText")) == QStringLiteral("Connecting to microphone..."); }));
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("micConnectWidget")); }, 10s));
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(loggedStart(presentationLog, QStringLiteral("WARNING micConnectionController: connect: ")))
        << presentationLog.lines.join(u'\n').toStdString();
}

// After a connection made through the service, an unplug must bring the lost connection notice and
// the hint back, and the panel must no longer be shown.
TEST_F(ConnectViewTest, AnUnpluggedMicrophoneReturnsToTheHintWithTheLostConnectionNotice) {
    showMicrophonesTab();
    connectByService();
    microphone.unplug();
    ASSERT_TRUE(waitFor([this] {
        return textOf(QStringLiteral("snackBarMessage")) ==
               QStringLiteral("Device connection lost. Was the serial device unplugged?");
    }));
    ASSERT_TRUE(waitFor([this] { return hintShown(); }));
    EXPECT_FALSE(panelShown());
}

} // namespace
} // namespace mic_screens_test

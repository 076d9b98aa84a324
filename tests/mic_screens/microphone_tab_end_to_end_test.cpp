/*
 * Walks the microphone tab through its screens against the simulated microphone, with the shared
 * screen fixture doing the scanning, clicking and waiting. The first test runs scan, Locate,
 * connect, rename, registration, More Info, disconnect and closing the window while connected, and
 * checks both what the screens show and the lines and state the simulator received. The second
 * test adds another simulated microphone on its own socket and holds replies so that a Locate in
 * progress can be captured in a picture.
 */
#include "mic_screen_fixture.h"

#include "capture_window.h"

#include <QQuickItem>

namespace mic_screens_test {
namespace {

class MicrophoneTabEndToEndTest : public MicScreenTest {};

// A scan, a Locate, a connect, a rename, registration, More Info, a disconnect, and closing the
// window while connected, all through the screens against the simulated microphone.
TEST_F(MicrophoneTabEndToEndTest, ScanLocateConnectRenameRegisterInspectDisconnectAndClose) {
    // The silent port gives no answers, so the scan must leave it out of the table.
    addSilentPort();
    microphone.console().wholeReplyChunks = true;

    showMicrophonesTab();
    scanWithButton();
    ASSERT_NE(row(kMicPort), nullptr);
    EXPECT_EQ(row(kSilentPort), nullptr);

    click(findVisible(QStringLiteral("locateButton"), row(kMicPort)));
    // One Locate click must send led_test and the beep line exactly once each.
    ASSERT_TRUE(waitFor([this] { return linesReceived(QStringLiteral("led_test")) == 1; }));
    EXPECT_EQ(linesReceived(QStringLiteral("beep 1000 500 3")), 1);
    // The Locate button comes back in the row once locating has ended.
    ASSERT_TRUE(waitFor([this] { return findVisible(QStringLiteral("locateButton"), row(kMicPort)) != nullptr; }));

    click(findVisible(QStringLiteral("ConnectBtn"), row(kMicPort)));
    ASSERT_TRUE(waitFor([this] { return panelShown(); }));
    EXPECT_EQ(textOf(QStringLiteral("nameText")), QStringLiteral("Mic 1"));
    EXPECT_EQ(textOf(QStringLiteral("micVersionWidget")), QStringLiteral("v1.23"));
    EXPECT_EQ(textOf(QStringLiteral("batteryValue")), QStringLiteral("GOOD"));
    // Waits for the picture's status to reach 1 before capturing, so the picture is in the shot.
    ASSERT_TRUE(waitFor([this] { return findVisible(QStringLiteral("micPicture"))->property("status").toInt() == 1; }));
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("mic-panel")));

    click(findVisible(QStringLiteral("editNameButton")));
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("nameField")); }));
    // Selects the old name so that typing replaces it.
    QMetaObject::invokeMethod(findVisible(QStringLiteral("nameField")), "selectAll");
    typeText(QStringLiteral("Stage Left"));
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitFor([this] { return textOf(QStringLiteral("nameText")) == QStringLiteral("Stage Left"); }, 10s));
    // The new name must reach the simulated microphone's state, not only the screen.
    EXPECT_EQ(microphone.state().name, QStringLiteral("Stage Left"));

    click(findVisible(QStringLiteral("registrationButton")));
    // The same button toggles between starting and stopping registration, and its text shows
    // which.
    ASSERT_TRUE(waitFor([this] { return textOf(QStringLiteral("registrationButton")) == QStringLiteral("Stop Registration"); }));
    click(findVisible(QStringLiteral("registrationButton")));
    ASSERT_TRUE(waitFor([this] { return textOf(QStringLiteral("registrationButton")) == QStringLiteral("Start Registration"); }));

    click(findVisible(QStringLiteral("moreInfoButton")));
    ASSERT_TRUE(waitFor([this] { return popupOpen(QStringLiteral("moreInfoDialog")); }));
    EXPECT_EQ(textOf(QStringLiteral("productNameValue")), QStringLiteral("Pelarine Handheld Microphone"));
    EXPECT_EQ(textOf(QStringLiteral("ipeiValue")), microphone.state().ipei);
    // rfpi is dereferenced, so the simulator's state must hold a value for it.
    EXPECT_EQ(textOf(QStringLiteral("rfpiValue")), *microphone.state().rfpi);
    EXPECT_EQ(textOf(QStringLiteral("dectRegionValue")), microphone.state().region);
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("mic-more-info")));
    click(findVisible(QStringLiteral("closeButton")));
    ASSERT_TRUE(waitFor([this] { return !popupVisible(QStringLiteral("moreInfoDialog")); }));

    click(findVisible(QStringLiteral("DisconnectBtn")));
    ASSERT_TRUE(waitFor([this] { return hintShown(); }));
    // After the disconnect the watchdog is enabled on the microphone.
    EXPECT_TRUE(microphone.state().watchdogEnabled);

    openManualConnect();
    choosePort(kMicPort);
    click(findVisible(QStringLiteral("connectButton")));
    ASSERT_TRUE(waitFor([this] { return panelShown(); }));
    // Counts the "watchdog on" lines before closing, so exactly one more is expected afterwards.
    const int watchdogsOn = linesReceived(QStringLiteral("watchdog on"));
    window_->close();
    // Closing while connected keeps the window visible at first; it hides only after the close
    // work is done, within 10 s.
    EXPECT_TRUE(window_->isVisible());
    ASSERT_TRUE(waitFor([this] { return !window_->isVisible(); }, 10s));
    EXPECT_EQ(linesReceived(QStringLiteral("watchdog on")), watchdogsOn + 1);
    EXPECT_TRUE(microphone.state().watchdogEnabled);
}

// The connect view as the reviewer sees it: two found microphones, one of them locating.
TEST_F(MicrophoneTabEndToEndTest, TwoFoundMicrophonesWhileOneLocates) {
    micsim::MicState lavalier;
    lavalier.name = QStringLiteral("Lapel 2");
    lavalier.model = QStringLiteral("Lorvi");
    lavalier.version = QStringLiteral("v2.05");
    lavalier.pid = QStringLiteral("0B:44:19:7E");
    lavalier.ipei = QStringLiteral("02-51-77-0D-12");
    // A second simulator with its own state, listening on a separate socket.
    micsim::SimulatedMicrophone second(lavalier, 7);
    second.listenOnSocket(socketDir.filePath(QStringLiteral("second.sock")));
    // Replaces the port list so the scan finds both microphones.
    setPorts({{kMicPort, microphone.path()}, {QStringLiteral("ttyMIC1"), second.path()}});
    showMicrophonesTab();
    scanWithButton();
    ASSERT_TRUE(waitFor([this] { return row(kMicPort) != nullptr && row(QStringLiteral("ttyMIC1")) != nullptr; }));
    // The table shows the full model name for the second microphone's "Lorvi" model.
    EXPECT_EQ(textOf(QStringLiteral("modelCell"), row(QStringLiteral("ttyMIC1"))), QStringLiteral("Lorvi Lavalier Microphone"));

    // Held replies keep the Locate busy so its spinner can be captured.
    holdMicrophoneReplies();
    click(findVisible(QStringLiteral("locateButton"), row(kMicPort)));
    ASSERT_TRUE(waitFor([this] {
        return replyHeld() && findVisible(QStringLiteral("locateBusyIndicator"), row(kMicPort)) != nullptr;
    }));
    // Only the located row is busy; the other row keeps its Locate button.
    EXPECT_NE(findVisible(QStringLiteral("locateButton"), row(QStringLiteral("ttyMIC1"))), nullptr);
    // The spinner's arc grows over its first frames.
    waitForFrames(20);
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("mic-connect")));
    // Releasing the replies lets the Locate finish, after which its button returns.
    microphone.releaseReplies();
    ASSERT_TRUE(waitFor([this] { return findVisible(QStringLiteral("locateButton"), row(kMicPort)) != nullptr; }, 10s));
}

} // namespace
} // namespace mic_screens_test

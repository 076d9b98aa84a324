/*
 * Tests the microphone connection and name controllers, read from the container, against a
 * simulated microphone. The cases cover a reconnect with nothing connected, a disconnect from a
 * microphone that stops answering, a name the microphone refuses, and the exit hook that waits on
 * the connection controller while the window closes. Failures are checked through the controller's
 * state, the presentation log and what the screen shows.
 */
#include "mic_screen_fixture.h"

#include "ks_tidewell_app/src/features/mic_update/presentation/mic_connection_controller.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_name_controller.h"

namespace mic_screens_test {
namespace {

class MicControllersTest : public MicScreenTest {
protected:
    // Connected while the "Network Devices" tab is shown, so no screen watches the controller.
    void connectByServiceOnly() {
        // Blocks until the service's asynchronous connect finishes; the assertion stops the test
        // if no connection record was made.
        testing_support::runUntilDone(
            container_.read(tidewell::micConnectionServiceProvider)->connect(kMicPort, std::nullopt));
        ASSERT_NE(connectionRepo()->state(), nullptr);
    }
    std::shared_ptr<tidewell::MicConnectionController> connectionController() {
        // Each call reads the controller from the container, so tests share whatever instance the
        // provider hands out.
        return container_.read(tidewell::micConnectionControllerProvider);
    }
};

TEST_F(MicControllersTest, AReconnectWithoutAMicrophoneEndsInErrorWithItsWarning) {
    const auto controller = connectionController();
    // Nothing is connected, so the reconnect must end with the controller in error and log a
    // warning.
    testing_support::runUntilDone(controller->reconnect());
    EXPECT_TRUE(controller->state().hasError());
    EXPECT_TRUE(loggedStart(presentationLog, QStringLiteral("WARNING micConnectionController: reconnect: ")))
        << presentationLog.lines.join(u'\n').toStdString();
}

TEST_F(MicControllersTest, ADisconnectFromASilentMicrophoneEndsInErrorWithItsWarningAndThePortClosed) {
    showMicrophonesTab();
    connectByService();
    // With the console silent, the disconnect gets no answer, yet the connection record must still
    // be cleared and the hint shown.
    microphone.console().silent = true;
    const auto controller = connectionController();
    testing_support::runUntilDone(controller->disconnect());
    EXPECT_TRUE(controller->state().hasError());
    EXPECT_EQ(connectionRepo()->state(), nullptr);
    EXPECT_TRUE(loggedStart(presentationLog, QStringLiteral("WARNING micConnectionController: disconnect: ")))
        << presentationLog.lines.join(u'\n').toStdString();
    ASSERT_TRUE(waitFor([this] { return hintShown(); }));
}

TEST_F(MicControllersTest, ARefusedNameKeepsTheOldNameAndLogsTheWarning) {
    showMicrophonesTab();
    connectByService();
    click(findVisible(QStringLiteral("editNameButton")));
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("nameField")); }));
    // The microphone refuses a name with double quotes; both the screen and the microphone keep
    // "Mic 1", and no snack bar appears.
    findVisible(QStringLiteral("nameField"))->setProperty("text", QStringLiteral("Say \"hi\""));
    click(findVisible(QStringLiteral("submitNameButton")));
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("nameText")); }, 10s));
    EXPECT_EQ(textOf(QStringLiteral("nameText")), QStringLiteral("Mic 1"));
    EXPECT_EQ(microphone.state().name, QStringLiteral("Mic 1"));
    EXPECT_TRUE(loggedStart(presentationLog, QStringLiteral("WARNING micNameController: set: ")))
        << presentationLog.lines.join(u'\n').toStdString();
    EXPECT_FALSE(shown(QStringLiteral("snackBar")));
}

TEST_F(MicControllersTest, TheExitHookHoldsTheControllerItWaitsOn) {
    connectByServiceOnly();
    // Holding replies keeps the disconnect started by closing the window pending.
    holdMicrophoneReplies();
    window_->close();
    ASSERT_TRUE(waitFor([this] { return replyHeld(); }));
    // The tab made while the hook waits shows that same controller busy.
    showMicrophonesTab();
    EXPECT_EQ(textOf(QStringLiteral("micConnectionBusyText")), QStringLiteral("Disconnecting..."));
    // Releasing the replies lets the disconnect finish, and the window then closes.
    microphone.releaseReplies();
    ASSERT_TRUE(waitFor([this] { return !window_->isVisible(); }, 10s));
}

} // namespace
} // namespace mic_screens_test

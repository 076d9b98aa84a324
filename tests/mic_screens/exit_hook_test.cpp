/*
 * Checks how closing the window goes through the exit hook. With no microphone connected, the
 * window closes at once. With one connected or still connecting, it stays visible until the
 * release switches the watchdog back on, clears the connection state and disconnects. Holding the
 * microphone's replies lets the tests see the window mid-release, and a second close or a watcher
 * that throws must still end with one watchdog switch and a closed window.
 */
#include "mic_screen_fixture.h"

#include "ks_tidewell_app/src/common_widgets/exit_hook.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_connection_controller.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace mic_screens_test {
namespace {

class ExitHookTest : public MicScreenTest {
protected:
    // Counts the watchdog on lines the microphone received, so a repeated release shows up as a
    // count above 1.
    int watchdogsSwitchedOn() const { return linesReceived(QStringLiteral("watchdog on")); }
};

TEST_F(ExitHookTest, WithoutAMicrophoneTheWindowClosesAtOnce) {
    window_->close();
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(ExitHookTest, WithAMicrophoneTheWindowStaysUntilItIsReleased) {
    showMicrophonesTab();
    connectByService();
    // Connecting leaves the watchdog off, so finding it on later shows the release switched it
    // back.
    ASSERT_FALSE(microphone.state().watchdogEnabled);
    holdMicrophoneReplies();
    window_->close();
    ASSERT_TRUE(waitFor([this] { return replyHeld(); }));
    EXPECT_TRUE(window_->isVisible());
    microphone.releaseReplies();
    ASSERT_TRUE(waitFor([this] { return !window_->isVisible(); }, 10s));
    EXPECT_TRUE(microphone.state().watchdogEnabled);
    EXPECT_EQ(connectionRepo()->state(), nullptr);
    EXPECT_TRUE(waitFor([this] { return !microphone.isConnected(); }));
}

TEST_F(ExitHookTest, ACloseDuringAConnectWaitsForItThenSwitchesTheWatchdogBackOn) {
    showMicrophonesTab();
    // The watchdog is off by then; the battery's reply comes late.
    microphone.console().traceEvery = kTraceWhileHeld;
    microphone.console().holdFromLine = QStringLiteral("battery");
    openManualConnect();
    choosePort(kMicPort);
    click(findVisible(QStringLiteral("connectButton")));
    ASSERT_TRUE(waitFor([this] { return replyHeld(); }));
    ASSERT_FALSE(microphone.state().watchdogEnabled);

    // The close arrives while the connect's reply is held, and the window stays up.
    window_->close();
    EXPECT_TRUE(window_->isVisible());
    microphone.releaseReplies();
    // The longer bound covers the connect finishing before the release runs.
    ASSERT_TRUE(waitFor([this] { return !window_->isVisible(); }, 30s));
    // Received, so sent while the port was still open.
    EXPECT_TRUE(microphone.state().watchdogEnabled);
    EXPECT_EQ(watchdogsSwitchedOn(), 1);
    EXPECT_EQ(connectionRepo()->state(), nullptr);
    EXPECT_TRUE(waitFor([this] { return !microphone.isConnected(); }));
}

// The second close comes while the first release waits on held replies. It adds no second watchdog
// switch, no snackbar and no disconnect warning.
TEST_F(ExitHookTest, ASecondCloseWhileReleasingDisconnectsOnce) {
    showMicrophonesTab();
    connectByService();
    holdMicrophoneReplies();
    window_->close();
    ASSERT_TRUE(waitFor([this] { return replyHeld(); }));
    window_->close();
    EXPECT_TRUE(window_->isVisible());
    microphone.releaseReplies();
    ASSERT_TRUE(waitFor([this] { return !window_->isVisible(); }, 10s));
    EXPECT_EQ(watchdogsSwitchedOn(), 1);
    EXPECT_FALSE(shown(QStringLiteral("snackBar")));
    EXPECT_FALSE(loggedStart(presentationLog, QStringLiteral("WARNING micConnectionController: disconnect")));
}

TEST_F(ExitHookTest, AFailedReleaseIsLoggedAndTheWindowClosesAllTheSame) {
    showMicrophonesTab();
    connectByService();
    // A watcher of the connection controller that fails as the disconnect starts, before the
    // controller's own guard.
    bool failed = false;
    // The listener throws only once, on the first notification in which the controller's state is
    // loading, and the failed flag stops any repeat.
    const ks::Subscription faulty = container_.listen(tidewell::micConnectionControllerProvider, [this, &failed] {
        if (!failed && container_.read(tidewell::micConnectionControllerProvider)->state().isLoading()) {
            failed = true;
            throw ks::Exception(QStringLiteral("watcher failed"));
        }
    });
    window_->close();
    ASSERT_TRUE(waitFor([this] { return !window_->isVisible(); }, 10s));
    EXPECT_TRUE(failed);
    // The failure is logged as SEVERE with the hook's prefix and the exception's text, yet the
    // window still closes and the hook no longer reports running.
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("SEVERE ") + tidewell::ExitHook::kFailurePrefix +
                                            QStringLiteral("Exception: watcher failed")));
    EXPECT_FALSE(findObject(QStringLiteral("exitHook"))->property("running").toBool());
}

} // namespace
} // namespace mic_screens_test

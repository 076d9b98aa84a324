#include "mic_screen_fixture.h"

namespace mic_screens_test {
namespace {

class ExitHookTest : public MicScreenTest {
protected:
    int watchdogsSwitchedOn() const { return linesReceived(QStringLiteral("watchdog on")); }
};

TEST_F(ExitHookTest, WithoutAMicrophoneTheWindowClosesAtOnce) {
    window_->close();
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(ExitHookTest, WithAMicrophoneTheWindowStaysUntilItIsReleased) {
    showMicrophonesTab();
    connectByService();
    ASSERT_FALSE(microphone.state().watchdogEnabled);
    microphone.console().replyDelay = 100ms;
    window_->close();
    EXPECT_TRUE(window_->isVisible());
    ASSERT_TRUE(waitFor([this] { return !window_->isVisible(); }, 10s));
    EXPECT_TRUE(microphone.state().watchdogEnabled);
    EXPECT_EQ(connectionRepo()->state(), nullptr);
    EXPECT_TRUE(waitFor([this] { return !microphone.isConnected(); }));
}

TEST_F(ExitHookTest, ASecondCloseWhileReleasingDisconnectsOnce) {
    showMicrophonesTab();
    connectByService();
    microphone.console().replyDelay = 100ms;
    window_->close();
    window_->close();
    EXPECT_TRUE(window_->isVisible());
    ASSERT_TRUE(waitFor([this] { return !window_->isVisible(); }, 10s));
    EXPECT_EQ(watchdogsSwitchedOn(), 1);
    EXPECT_FALSE(shown(QStringLiteral("snackBar")));
    EXPECT_FALSE(loggedStart(presentationLog, QStringLiteral("WARNING micConnectionController: disconnect")));
}

} // namespace
} // namespace mic_screens_test

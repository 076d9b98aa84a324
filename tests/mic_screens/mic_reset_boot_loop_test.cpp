#include "mic_update_screen_fixture.h"

#include "capture_window.h"

namespace mic_screens_test {
namespace {

class ResetBootLoopEndToEndTest : public MicUpdateScreenTest {
protected:
    static constexpr std::chrono::milliseconds kSilenceLimit{300};

    void SetUp() override {
        MicUpdateScreenTest::SetUp();
        // The console keeps the product's own reply limit: the file check is sent while the
        // window still builds the dialog, and the simulated microphone answers from that same
        // busy loop, so a shrunk limit runs out on a loaded machine before any answer can be made.
        tidewell::MicUpdateTimings timings;
        timings.reset = tidewell::MicResetTimings{kSilenceLimit, 50ms};
        connectWith(timings);
    }
};

// A microphone that reboots for ever after its reset, printing its banner three times per silence
// limit: the watch ends after ten limits, and the dialog shows its failure with a way out.
TEST_F(ResetBootLoopEndToEndTest, AMicrophoneThatNeverComesUpEndsTheDialogInItsFailure) {
    ASSERT_NO_FATAL_FAILURE(chooseInDialog(fittingArchive(600)));
    click(findVisible(QStringLiteral("transferButton")));
    ASSERT_TRUE(reaches(QStringLiteral("hasTransferred"), 20s));
    microphone.console().bootLoopEvery = kSilenceLimit / 3;
    click(findVisible(QStringLiteral("proceedButton")));
    ASSERT_TRUE(reaches(QStringLiteral("resetting")));
    ASSERT_TRUE(reaches(QStringLiteral("updateFailed"), 20s));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("WARNING micUpdateController: reset: Target reset timed out")));
    // The reconnect after the failure runs under the dialog; the microphone still answers.
    ASSERT_TRUE(waitFor([this] { return panelShown(); }, 20s));
    EXPECT_TRUE(popupOpen(QStringLiteral("micUpdateDialog")));
    EXPECT_TRUE(shown(QStringLiteral("updateFailedText")));
    EXPECT_TRUE(enabled(QStringLiteral("updateCancelButton")));
    waitForFrames(2);
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("mic-update-reset-timed-out")));
    click(findVisible(QStringLiteral("updateCancelButton")));
    ASSERT_TRUE(waitFor([this] { return step() == QStringLiteral("<closed>"); }));
}

} // namespace
} // namespace mic_screens_test

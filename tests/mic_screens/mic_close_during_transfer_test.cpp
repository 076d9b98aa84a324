#include "mic_update_screen_fixture.h"

#include "ks_tidewell_app/src/features/mic_update/data/mic_update_progress_repo.h"

#include "capture_window.h"

namespace mic_screens_test {
namespace {

using ks::MicCmd;

class CloseDuringTransferEndToEndTest : public MicUpdateScreenTest {
protected:
    void SetUp() override {
        MicUpdateScreenTest::SetUp();
        tidewell::MicUpdateTimings timings;
        timings.loader.consoleTimeout = 2s;
        timings.loader.fwu = ks::MicFwuTimeouts{2s, 2s, 2s, 2s, 2s, 2s};
        connectWith(timings);
    }

    qsizetype requestsOf(MicCmd cmd) const {
        const QList<ks::MicDataFrame> &requests = microphone.remote().requests();
        return std::count_if(requests.cbegin(), requests.cend(), [cmd](const ks::MicDataFrame &frame) { return frame.cmd() == cmd; });
    }

    // Closes the window the moment the transfer's progress passes percent; the blocks sent by
    // then, or -1 before. From then on the microphone holds its console replies, so the window is
    // seen saying what it waits for: the answer to the watchdog command.
    ks::Subscription closeAt(double percent, qsizetype &blocksAtClose) {
        blocksAtClose = -1;
        return container_.listen(tidewell::micUpdateProgressRepoProvider, [this, percent, &blocksAtClose] {
            const auto &value = container_.read(tidewell::micUpdateProgressRepoProvider)->state();
            const auto *progress = value.hasData() ? std::get_if<ks::UpdateProgress>(&*value.value()) : nullptr;
            if (blocksAtClose < 0 && progress != nullptr && progress->percent() >= percent) {
                blocksAtClose = requestsOf(MicCmd::fileDownloadDataInd);
                holdMicrophoneReplies();
                window_->close();
            }
        });
    }
};

// The transfer stops first and takes the microphone out of remote control mode, so the watchdog
// command that follows is heard; then the window closes.
TEST_F(CloseDuringTransferEndToEndTest, ClosingAtAThirdOfATransferLeavesTheMicrophoneSafe) {
    ASSERT_NO_FATAL_FAILURE(chooseInDialog(fittingArchive(40 * 256)));
    qsizetype blocksAtClose = -1;
    const ks::Subscription closing = closeAt(30, blocksAtClose);
    click(findVisible(QStringLiteral("transferButton")));
    ASSERT_TRUE(waitFor([&] { return blocksAtClose >= 0; }, 20s));
    ASSERT_TRUE(waitFor([this] { return popupOpen(QStringLiteral("exitDisconnectingPopup")) && replyHeld(); }));
    EXPECT_EQ(textOf(QStringLiteral("exitDisconnectingText")), QStringLiteral("Disconnecting..."));
    EXPECT_TRUE(window_->isVisible());
    waitForFrames(2);
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("mic-close-during-transfer")));
    microphone.releaseReplies();

    ASSERT_TRUE(waitFor([this] { return !window_->isVisible(); }, 10s));
    EXPECT_FALSE(microphone.remote().active());
    EXPECT_EQ(requestsOf(MicCmd::exitRemoteCtrlReq), 1);
    EXPECT_LE(requestsOf(MicCmd::fileDownloadDataInd), blocksAtClose + 1);
    EXPECT_FALSE(microphone.state().files.contains(QStringLiteral("/update.cyacd")));
    EXPECT_TRUE(microphone.state().watchdogEnabled);
    EXPECT_EQ(linesReceived(QStringLiteral("watchdog on")), 1);
    EXPECT_EQ(connectionRepo()->state(), nullptr);
}

} // namespace
} // namespace mic_screens_test

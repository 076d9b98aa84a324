/*
 * Drives the microphone update flow through the real screens against the simulated microphone,
 * using the update fixture's dialog helpers. SetUp lengthens the reset timings and sets the
 * simulated console's wholeReplyChunks flag before anything connects. Each test then connects
 * through the scanned table, and the helpers must run in order: connect, open the console and ask
 * for the version, choose an archive, transfer, then proceed and await an outcome. Every helper
 * waits for a named value of the dialog's step property, or for a shown item, before its next
 * click. The tests also save window pictures at chosen moments and change the simulator's state to
 * force a failed reset.
 */
#include "mic_update_screen_fixture.h"

#include "ks_tidewell_app/src/features/mic_update/application/mic_update_timings_provider.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_update_progress_repo.h"

#include "capture_window.h"

#include <QQuickItem>

namespace mic_screens_test {
namespace {

class MicUpdateEndToEndTest : public MicUpdateScreenTest {
protected:
    void SetUp() override {
        MicUpdateScreenTest::SetUp();
        // Starts from the default timings and changes only the reset pair, so the loader timings
        // stay as the fixture's provider holds them.
        tidewell::MicUpdateTimings timings;
        // Long enough to see the reset's output in the console before the reconnect replaces it.
        timings.reset = tidewell::MicResetTimings{5s, 1500ms};
        // Written before any connect, so the whole flow reads these timings.
        container_.read(tidewell::micUpdateTimingsProvider)->setState(timings);
        microphone.console().wholeReplyChunks = true;
    }

    // Gives an empty string while the console model does not exist, so contains() checks fail and
    // size() is 0 until the console is built.
    QString consoleOutput() const {
        const QObject *model = findObject(QStringLiteral("micConsoleModel"));
        return model == nullptr ? QString() : model->property("output").toString();
    }
    void connectThroughTheTable() {
        showMicrophonesTab();
        scanWithButton();
        // The row must exist before its ConnectBtn can be looked up inside it.
        ASSERT_NE(row(kMicPort), nullptr);
        click(findVisible(QStringLiteral("ConnectBtn"), row(kMicPort)));
        ASSERT_TRUE(waitFor([this] { return panelShown(); }, 10s));
    }
    // Waits until STATUS has arrived and the simulator's output is idle, so the typed "ver" does
    // not interleave with that reply.
    void showConsoleAndAskForTheVersion() {
        // The panel's own status check is answered first.
        ASSERT_TRUE(waitFor([this] {
            return microphone.receivedLines().contains(QStringLiteral("STATUS")) && microphone.output().idle();
        }));
        // Focus goes to the update widget first so the Ctrl+Alt+Meta+K chord reaches it and opens
        // the console.
        findVisible(QStringLiteral("micUpdateWidget"))->forceActiveFocus();
        pressKey(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("consoleInput")); }));
        click(findVisible(QStringLiteral("consoleInput")));
        typeText(QStringLiteral("ver"));
        pressKey(Qt::Key_Return);
        // The version banner in the output shows that the typed command went out and its reply
        // came back.
        ASSERT_TRUE(waitFor([this] { return consoleOutput().contains(QStringLiteral("*** Pelarine Firmware v1.23 ***")); }));
    }
    void transfer() {
        click(findVisible(QStringLiteral("transferButton")));
        ASSERT_TRUE(reaches(QStringLiteral("hasTransferred"), 30s));
        // The ring keeps its last value once hidden.
        EXPECT_EQ(find(QStringLiteral("progressPercentText"))->property("text").toString(), QStringLiteral("100.0%"));
    }
    void proceedAndAwait(const QString &outcome) {
        click(findVisible(QStringLiteral("proceedButton")));
        ASSERT_TRUE(waitFor([this] {
            // Both must hold: the dialog shows the update under way, and the console, still open,
            // shows the reset's output.
            return shown(QStringLiteral("updateInProgressText")) && consoleOutput().contains(QStringLiteral("Resetting MCU"));
        }));
        ASSERT_TRUE(reaches(outcome, 20s));
        // The dialog must stay open while the microphone disconnects, and again once the panel has
        // come back after reconnecting.
        ASSERT_TRUE(waitFor([this] { return textOf(QStringLiteral("micConnectionBusyText")) == QStringLiteral("Disconnecting..."); }));
        EXPECT_TRUE(popupOpen(QStringLiteral("micUpdateDialog")));
        ASSERT_TRUE(waitFor([this] { return panelShown(); }, 20s));
        EXPECT_TRUE(popupOpen(QStringLiteral("micUpdateDialog")));
    }
};

// From connecting through the table to a finished update, with the console open throughout,
// then a failed reset and its retry.
TEST_F(MicUpdateEndToEndTest, ConnectConsoleTransferResetAndRetry) {
    connectThroughTheTable();
    showConsoleAndAskForTheVersion();

    chooseInDialog(fittingArchive(2400));
    // Two frames let the warning step be drawn before the picture is taken.
    waitForFrames(2);
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("mic-update-warning")));
    // Output size before the transfer, compared afterwards to show the console kept receiving
    // during it.
    const qsizetype beforeTransfer = consoleOutput().size();
    transfer();
    EXPECT_GT(consoleOutput().size(), beforeTransfer);
    proceedAndAwait(QStringLiteral("updateDone"));
    EXPECT_TRUE(shown(QStringLiteral("updateDoneText")));
    // The version is read again after the reconnect, so v1.24 appears only once the new firmware
    // answers.
    ASSERT_TRUE(waitFor([this] { return textOf(QStringLiteral("micVersionWidget")) == QStringLiteral("v1.24"); }));
    click(findVisible(QStringLiteral("okButton")));
    // step() reports "<closed>" once the dialog object is gone.
    ASSERT_TRUE(waitFor([this] { return step() == QStringLiteral("<closed>"); }));

    // With muteHeldAtReset false the simulated reset fails, so this round ends in updateFailed.
    microphone.state().muteHeldAtReset = false;
    chooseInDialog(fittingArchive(2400));
    transfer();
    proceedAndAwait(QStringLiteral("updateFailed"));
    // Set back before Retry, so the second attempt succeeds.
    microphone.state().muteHeldAtReset = true;
    click(findVisible(QStringLiteral("retryUpdateButton")));
    // Retry returns to hasTransferred without another click on the transfer button.
    ASSERT_TRUE(reaches(QStringLiteral("hasTransferred")));
    proceedAndAwait(QStringLiteral("updateDone"));
}

// The picture of a transfer under way beside the console: the microphone goes quiet after
// answering "ver", so the transfer stands still at the percentage held here.
TEST_F(MicUpdateEndToEndTest, ATransferBesideTheConsole) {
    connectThroughTheTable();
    showConsoleAndAskForTheVersion();
    tidewell::MicUpdateTimings timings = container_.read(tidewell::micUpdateTimingsProvider)->state();
    // Six 30 s loader timeouts keep the silent microphone from failing the transfer before the
    // picture is taken.
    timings.loader.fwu = ks::MicFwuTimeouts{30s, 30s, 30s, 30s, 30s, 30s};
    container_.read(tidewell::micUpdateTimingsProvider)->setState(timings);
    chooseInDialog(fittingArchive(2400));
    // Set after the archive is chosen and before the transfer starts, so the transfer gets no
    // answers and stays at the injected percentage.
    microphone.console().silent = true;
    click(findVisible(QStringLiteral("transferButton")));
    ASSERT_TRUE(reaches(QStringLiteral("transferring")));
    // Progress is written straight into the progress repo; 42.5 must show as "42.5%".
    container_.read(tidewell::micUpdateProgressRepoProvider)
        ->setState(tidewell::AsyncValue<ks::MicLoaderEvent>::data(ks::UpdateProgress(kMicPort, 42.5)));
    ASSERT_TRUE(waitFor([this] { return textOf(QStringLiteral("progressPercentText")) == QStringLiteral("42.5%"); }));
    waitForFrames(2);
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("mic-update-console")));
    // The stalled transfer ends with the link, before the holders it works with go.
    microphone.unplug();
    EXPECT_TRUE(reaches(QStringLiteral("updateFailed")));
}

// The picture of a file check that failed: the microphone stopped answering once connected.
TEST_F(MicUpdateEndToEndTest, AFailedFileCheckShowsItsReasonUnderTheRing) {
    connectThroughTheTable();
    // Silent before the dialog opens, so the file check gets no answers and shows its error text.
    microphone.console().silent = true;
    click(findVisible(QStringLiteral("firmwareUpdateButton")));
    ASSERT_TRUE(waitFor([this] { return popupOpen(QStringLiteral("micUpdateDialog")); }));
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("fileCheckErrorText")); }, 10s));
    // The dialog stays at step "none" after a failed check, with Cancel still enabled.
    EXPECT_EQ(step(), QStringLiteral("none"));
    EXPECT_TRUE(enabled(QStringLiteral("updateCancelButton")));
    waitForFrames(20);
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("mic-update-check-failed")));
    click(findVisible(QStringLiteral("updateCancelButton")));
    EXPECT_TRUE(waitFor([this] { return step() == QStringLiteral("<closed>"); }));
}

} // namespace
} // namespace mic_screens_test

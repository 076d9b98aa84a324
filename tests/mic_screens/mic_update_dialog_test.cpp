/*
 * Drives the firmware update dialog from start to end over the simulated microphone. It covers the
 * opening check for /update.cyacd, file choice from queued picker answers, transfer, the reset
 * with or without mute, and retries after failures. MicUpdateDialogTest stores timings in
 * micUpdateTimingsProvider before connecting through the service. It also has helpers that write
 * .cua archives into socketDir with CuaBuilder, queue picker answers, and walk the dialog to a
 * named step, which step() reads from the dialog's step property. MicUpdateProgressTest writes
 * loader events into micUpdateProgressRepoProvider while a silent microphone keeps a transfer
 * stalled. A plain test checks the text form of MicUpdateState.
 */
#include "mic_screen_fixture.h"

#include "ks_tidewell_app/src/features/mic_update/application/mic_update_timings_provider.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_update_progress_repo.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_update_state.h"

#include "tools/device_sim/src/cua_builder.h"

#include <QColor>
#include <QFile>

namespace mic_screens_test {
namespace {

// Device types written into an archive's info. kPelarineType fits the connected microphone, and
// the refusal test shows kLorviType is rejected as not compatible.
constexpr int kPelarineType = 0x00ab;
constexpr int kLorviType = 0x00ac;

class MicUpdateDialogTest : public MicScreenTest {
protected:
    void SetUp() override {
        MicScreenTest::SetUp();
        // The timings go into the provider before the connection is made and before any dialog
        // opens.
        tidewell::MicUpdateTimings timings;
        // The product's own limit: a shorter one lets a busy machine's stall fail the file check.
        timings.loader.consoleTimeout = 2s;
        // The first field is the reset's silence limit, as in the boot-loop test, and here it
        // matches the console limit.
        timings.reset = tidewell::MicResetTimings{2s, 50ms};
        container_.read(tidewell::micUpdateTimingsProvider)->setState(timings);
        microphone.console().wholeReplyChunks = true;
        showMicrophonesTab();
        // After this the microphone is connected and the panel is shown, so firmwareUpdateButton
        // can be found.
        connectByService();
    }

    void openDialog() {
        click(findVisible(QStringLiteral("firmwareUpdateButton")));
        ASSERT_TRUE(waitFor([this] { return popupOpen(QStringLiteral("micUpdateDialog")); }));
    }
    // Returns "<closed>" once the dialog object is gone from the window, and tests wait for that
    // text after Cancel or OK.
    QString step() const {
        const QObject *dialog = window_->findChild<QObject *>(QStringLiteral("micUpdateDialog"));
        return dialog == nullptr ? QStringLiteral("<closed>") : dialog->property("step").toString();
    }
    // Waits for the step, or until the program gives up on its own limits: the update failed or
    // the file check did. The ceiling only ends a hang.
    bool reaches(const QString &wanted) const {
        // The result of waitFor is not used. The step is read again, so both a give-up and the 60
        // s ceiling make this return false. Example: while waiting for hasTransferred, the step
        // turns to updateFailed, gaveUp is true, and reaches returns false at once instead of
        // after 60 s.
        waitFor([&] { return step() == wanted || gaveUp(wanted); }, 60s);
        return step() == wanted;
    }
    bool gaveUp(const QString &wanted) const {
        // updateFailed counts as giving up only when another step is wanted, so
        // reaches("updateFailed") still waits for it. A shown fileCheckErrorText means the opening
        // check failed, and in that case the step stays none.
        return (step() == QStringLiteral("updateFailed") && wanted != step()) ||
               shown(QStringLiteral("fileCheckErrorText"));
    }
    // Writes an archive with the given device type and one mic.cyacd entry of 600 bytes of 0x5a. A
    // repeated name overwrites the earlier file. The retry test compares /update.cyacd on the
    // microphone with these same bytes.
    QString archive(int deviceType, const QString &name = QStringLiteral("mic.cua")) {
        sim::CuaBuilder builder;
        builder.info(deviceType).entry(QStringLiteral("mic.cyacd"), QByteArray(600, '\x5a'));
        const QString path = socketDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(builder.build());
        return path;
    }
    // The answer must be queued before Open is clicked because the picker consumes it when asked.
    // nullopt plays a picker that was closed without a choice. The picked name is always mic.cua,
    // whatever the path is.
    void pickOnOpen(const std::optional<QString> &path) {
        if (path) {
            filePicker_->answers.push_back(tidewell::PickedFile{QStringLiteral("mic.cua"), *path});
        } else {
            filePicker_->answers.push_back(std::nullopt);
        }
        click(findVisible(QStringLiteral("openFileButton")));
    }
    // In the open file choice, picks an archive that fits the microphone and waits until it shows.
    void pickFittingArchive() {
        chosen_ = archive(kPelarineType);
        pickOnOpen(chosen_);
        // The choice appears only after the archive has been checked, so it is awaited rather than
        // read at once.
        ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("chosenPathText")) == chosen_; }));
    }
    // Opens the dialog on a microphone without a file and chooses an archive that fits it.
    void chooseFittingArchive() {
        openDialog();
        ASSERT_TRUE(reaches(QStringLiteral("selectFile")));
        ASSERT_NO_FATAL_FAILURE(pickFittingArchive());
    }
    // Opens the dialog on a microphone that holds a firmware file and chooses "Use Existing".
    void useTheFileOnTheMicrophone() {
        // Any file of nonzero size makes the opening check go to fileExists.
        microphone.state().files.insert(QStringLiteral("/update.cyacd"), QByteArray(10240, '\x01'));
        openDialog();
        ASSERT_TRUE(reaches(QStringLiteral("fileExists")));
        click(findVisible(QStringLiteral("useExistingButton")));
        // Use Existing skips the transfer and goes straight to the mute instructions of
        // hasTransferred.
        ASSERT_TRUE(reaches(QStringLiteral("hasTransferred")));
    }
    void transferChosen() {
        click(findVisible(QStringLiteral("nextButton")));
        ASSERT_TRUE(reaches(QStringLiteral("fileSelected")));
        click(findVisible(QStringLiteral("transferButton")));
        ASSERT_TRUE(reaches(QStringLiteral("hasTransferred")));
    }
    // The wait runs up to 15 s because each notice waits for the one before it to go. Text and red
    // colour must both match while the bar is visible.
    bool redNotice(const QString &text) const {
        return waitFor([&] {
            const QQuickItem *bar = findVisible(QStringLiteral("snackBar"));
            return bar != nullptr && textOf(QStringLiteral("snackBarMessage")) == text &&
                   bar->property("color").value<QColor>() == QColor(QStringLiteral("#F44336"));
        }, 15s);
    }

    // Path of the last fitting archive picked. Tests compare it with the shown choice and with the
    // model's chosenPath after a retry.
    QString chosen_;
};

// One opening to try: fileSize is nullopt when /update.cyacd is absent, and step is the step the
// dialog should reach.
struct OpeningCase {
    std::optional<int> fileSize;
    QString step;
};

TEST_F(MicUpdateDialogTest, OpeningAsksTheMicrophoneForAnExistingFile) {
    // A 10240-byte file leads to fileExists, while both a missing file and an empty one lead to
    // selectFile.
    const OpeningCase cases[] = {{10240, QStringLiteral("fileExists")}, {std::nullopt, QStringLiteral("selectFile")},
                                 {0, QStringLiteral("selectFile")}};
    for (const OpeningCase &opening : cases) {
        // The file is removed at the start of each case so that one case's file never carries into
        // the next. Each case also cancels the dialog and waits until it is closed.
        microphone.state().files.remove(QStringLiteral("/update.cyacd"));
        if (opening.fileSize) {
            microphone.state().files.insert(QStringLiteral("/update.cyacd"), QByteArray(*opening.fileSize, '\x01'));
        }
        openDialog();
        EXPECT_TRUE(reaches(opening.step)) << opening.step.toStdString() << " got " << step().toStdString();
        click(findVisible(QStringLiteral("updateCancelButton")));
        ASSERT_TRUE(waitFor([this] { return step() == QStringLiteral("<closed>"); }));
    }
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Firmware update button pressed")));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Update dialog cancel button pressed")));
}

TEST_F(MicUpdateDialogTest, ASilentMicrophoneLeavesTheRingWithTheReasonInRedAndOnlyCancel) {
    microphone.console().silent = true;
    openDialog();
    const QString warning = QStringLiteral("WARNING MicUpdateDialog: file check: ");
    bool shownWhileChecking = false;
    // The loop records whether the error text appeared before the warning was logged, which would
    // mean it showed while the check was still running.
    ASSERT_TRUE(waitFor([&] {
        if (loggedStart(presentationLog, warning)) {
            return true;
        }
        shownWhileChecking = shownWhileChecking || shown(QStringLiteral("fileCheckErrorText"));
        return false;
    }));
    EXPECT_FALSE(shownWhileChecking);
    // The reason is the part of the first warning line after its prefix. The error text on screen
    // must equal it exactly.
    const QString reason = presentationLog.lines.filter(warning).front().mid(warning.size());
    EXPECT_FALSE(reason.isEmpty());
    // After a failed check the step stays none and the waiting ring stays, with the error shown
    // below it. The larger scene y checks that it is below.
    EXPECT_EQ(step(), QStringLiteral("none"));
    EXPECT_TRUE(shown(QStringLiteral("micUpdateWaitingRing")));
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("fileCheckErrorText")); }));
    const QQuickItem *error = findVisible(QStringLiteral("fileCheckErrorText"));
    EXPECT_EQ(error->property("text").toString(), reason);
    EXPECT_EQ(error->property("color").value<QColor>(), QColor(QStringLiteral("#F44336")));
    // Plain text makes the reason show as written, with no markup interpreted.
    EXPECT_EQ(error->property("textFormat").toInt(), Qt::PlainText);
    EXPECT_GT(error->mapToScene(QPointF(0, 0)).y(), findVisible(QStringLiteral("micUpdateWaitingRing"))->mapToScene(QPointF(0, 0)).y());
    EXPECT_TRUE(enabled(QStringLiteral("updateCancelButton")));
    // Cancel is the only way out: every other action button of the dialog must be absent.
    for (const char *other : {"useExistingButton", "transferNewButton", "nextButton", "transferButton", "proceedButton",
                              "okButton", "retryUpdateButton"}) {
        EXPECT_FALSE(shown(QString::fromLatin1(other))) << other;
    }
}

TEST_F(MicUpdateDialogTest, AFittingArchiveBecomesTheChoiceAndEnablesNext) {
    openDialog();
    ASSERT_TRUE(reaches(QStringLiteral("selectFile")));
    EXPECT_EQ(textOf(QStringLiteral("chosenPathText")), QStringLiteral("No file selected"));
    EXPECT_FALSE(enabled(QStringLiteral("nextButton")));
    const QString path = archive(kPelarineType);
    pickOnOpen(path);
    ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("chosenPathText")) == path; }));
    EXPECT_TRUE(enabled(QStringLiteral("nextButton")));
    EXPECT_EQ(step(), QStringLiteral("selectFile"));
    // One Open asks the picker once, for the "Firmware" label and the cua extension.
    ASSERT_EQ(filePicker_->asked.size(), 1u);
    EXPECT_EQ(filePicker_->asked[0].label, QStringLiteral("Firmware"));
    EXPECT_EQ(filePicker_->asked[0].extension, QStringLiteral("cua"));
}

TEST_F(MicUpdateDialogTest, ARefusedFileKeepsTheEarlierChoiceAndShowsWhyInRed) {
    chooseFittingArchive();
    const QString earlier = textOf(QStringLiteral("chosenPathText"));
    // Listed for another model of the map. Each notice waits for the one before to go.
    pickOnOpen(archive(kLorviType, QStringLiteral("lorvi.cua")));
    EXPECT_TRUE(redNotice(QStringLiteral("Firmware file is not compatible with the device")));
    EXPECT_EQ(textOf(QStringLiteral("chosenPathText")), earlier);

    const QString notZip = socketDir.filePath(QStringLiteral("plain.cua"));
    QFile file(notZip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes are not an archive, so the device type cannot be read. On failure the shown
    // message and the number of asks are printed.
    file.write("not an archive");
    file.close();
    pickOnOpen(notZip);
    EXPECT_TRUE(redNotice(QStringLiteral("Cua is missing DevTypeID")))
        << textOf(QStringLiteral("snackBarMessage")).toStdString() << " asked " << filePicker_->asked.size();
    EXPECT_EQ(textOf(QStringLiteral("chosenPathText")), earlier);
}

TEST_F(MicUpdateDialogTest, AClosedPickerChangesNothing) {
    openDialog();
    ASSERT_TRUE(reaches(QStringLiteral("selectFile")));
    pickOnOpen(std::nullopt);
    // The picker's record grows on every Open, even a closed one. The two frames give the window
    // time to draw any change before the checks that nothing changed.
    ASSERT_TRUE(waitFor([this] { return filePicker_->asked.size() == 1; }));
    waitForFrames(2);
    EXPECT_EQ(textOf(QStringLiteral("chosenPathText")), QStringLiteral("No file selected"));
    EXPECT_FALSE(enabled(QStringLiteral("nextButton")));

    ASSERT_NO_FATAL_FAILURE(pickFittingArchive());
    pickOnOpen(std::nullopt);
    // Three asks: the first closed picker, the fitting pick, and this second closed one.
    ASSERT_TRUE(waitFor([this] { return filePicker_->asked.size() == 3; }));
    waitForFrames(2);
    EXPECT_EQ(textOf(QStringLiteral("chosenPathText")), chosen_);
    EXPECT_TRUE(enabled(QStringLiteral("nextButton")));
    EXPECT_FALSE(shown(QStringLiteral("snackBar")));
}

TEST_F(MicUpdateDialogTest, UseExistingShowsTheMuteInstructions) {
    useTheFileOnTheMicrophone();
    EXPECT_TRUE(shown(QStringLiteral("holdMuteText")));
    // The beep warning is drawn in the failure red.
    EXPECT_EQ(findVisible(QStringLiteral("beepWarningText"))->property("color").value<QColor>(), QColor(QStringLiteral("#F44336")));
    EXPECT_TRUE(shown(QStringLiteral("proceedButton")));
}

TEST_F(MicUpdateDialogTest, TransferringDisablesCancelAndTransferUntilItEnds) {
    chooseFittingArchive();
    click(findVisible(QStringLiteral("nextButton")));
    ASSERT_TRUE(reaches(QStringLiteral("fileSelected")));
    EXPECT_EQ(findVisible(QStringLiteral("transferWarningText"))->property("text").toString(),
              QStringLiteral("!! Read the following carefully !! :"));
    click(findVisible(QStringLiteral("transferButton")));
    ASSERT_TRUE(reaches(QStringLiteral("transferring")));
    // Cancel and Transfer stay disabled until the transfer reaches hasTransferred, and then Cancel
    // is enabled again.
    EXPECT_FALSE(enabled(QStringLiteral("updateCancelButton")));
    EXPECT_FALSE(enabled(QStringLiteral("transferButton")));
    EXPECT_TRUE(shown(QStringLiteral("transferringText")));
    ASSERT_TRUE(reaches(QStringLiteral("hasTransferred")));
    EXPECT_TRUE(enabled(QStringLiteral("updateCancelButton")));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Update dialog proceed button (transfer) pressed")));
}

TEST_F(MicUpdateDialogTest, AResetWithMuteHeldCompletesAndReconnectsUnderTheDialog) {
    chooseFittingArchive();
    transferChosen();
    click(findVisible(QStringLiteral("proceedButton")));
    ASSERT_TRUE(reaches(QStringLiteral("resetting")));
    EXPECT_TRUE(shown(QStringLiteral("updateInProgressText")));
    ASSERT_TRUE(reaches(QStringLiteral("updateDone")));
    EXPECT_TRUE(shown(QStringLiteral("updateDoneText")));
    // The reconnect after the reset shows v1.24 in the panel while the dialog is still open over
    // it.
    ASSERT_TRUE(waitFor([this] { return textOf(QStringLiteral("micVersionWidget")) == QStringLiteral("v1.24"); }, 20s));
    EXPECT_TRUE(popupOpen(QStringLiteral("micUpdateDialog")));
    click(findVisible(QStringLiteral("okButton")));
    ASSERT_TRUE(waitFor([this] { return step() == QStringLiteral("<closed>"); }));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Update dialog proceed button (reset) pressed")));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Update dialog ok button pressed")));
}

TEST_F(MicUpdateDialogTest, AResetWithoutMuteFailsAndRetryGoesBackToTheMuteInstructions) {
    // Without mute held at reset, the simulated reset fails, and a retry leads back to the mute
    // instructions.
    microphone.state().muteHeldAtReset = false;
    chooseFittingArchive();
    transferChosen();
    click(findVisible(QStringLiteral("proceedButton")));
    ASSERT_TRUE(reaches(QStringLiteral("updateFailed")));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("WARNING micUpdateController: reset: Update during reset failed")));
    EXPECT_TRUE(shown(QStringLiteral("updateFailedText")));
    // The reconnect after it replaces the panel under the dialog, which stays.
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("micConnectionBusyText")); }, 10s));
    EXPECT_EQ(textOf(QStringLiteral("micConnectionBusyText")), QStringLiteral("Disconnecting..."));
    ASSERT_TRUE(waitFor([this] { return panelShown(); }, 20s));
    EXPECT_TRUE(popupOpen(QStringLiteral("micUpdateDialog")));
    click(findVisible(QStringLiteral("retryUpdateButton")));
    ASSERT_TRUE(reaches(QStringLiteral("hasTransferred")));
}

TEST_F(MicUpdateDialogTest, AFailedTransferIsRetriedWithTheChosenFileAndItsChecks) {
    microphone.state().files.insert(QStringLiteral("/update.cyacd"), QByteArray(10240, '\x01'));
    // A low battery makes the transfer fail after a file is chosen, which sets up the retry path.
    microphone.state().batteryStatus = QStringLiteral("LOW");
    openDialog();
    ASSERT_TRUE(reaches(QStringLiteral("fileExists")));
    click(findVisible(QStringLiteral("transferNewButton")));
    ASSERT_TRUE(reaches(QStringLiteral("selectFile")));
    ASSERT_NO_FATAL_FAILURE(pickFittingArchive());
    click(findVisible(QStringLiteral("nextButton")));
    ASSERT_TRUE(reaches(QStringLiteral("fileSelected")));
    click(findVisible(QStringLiteral("transferButton")));
    ASSERT_TRUE(reaches(QStringLiteral("updateFailed")));

    click(findVisible(QStringLiteral("retryUpdateButton")));
    ASSERT_TRUE(reaches(QStringLiteral("fileSelected")));
    // The retry returns to fileSelected with the same path kept in the dialog model.
    EXPECT_EQ(findObject(QStringLiteral("micUpdateDialogModel"))->property("chosenPath").toString(), chosen_);
    EXPECT_FALSE(shown(QStringLiteral("proceedButton")));
    // The battery is checked again: still low, the retry fails the same way.
    click(findVisible(QStringLiteral("transferButton")));
    ASSERT_TRUE(reaches(QStringLiteral("updateFailed")));
    microphone.state().batteryStatus = QStringLiteral("GOOD");
    click(findVisible(QStringLiteral("retryUpdateButton")));
    ASSERT_TRUE(reaches(QStringLiteral("fileSelected")));
    click(findVisible(QStringLiteral("transferButton")));
    ASSERT_TRUE(reaches(QStringLiteral("hasTransferred")));
    // After a retry with a good battery, the microphone holds the archive's entry bytes.
    EXPECT_EQ(microphone.state().files.value(QStringLiteral("/update.cyacd")), QByteArray(600, '\x5a'));
}

TEST_F(MicUpdateDialogTest, NothingCanStartWhileTheReconnectAfterTheResetRuns) {
    microphone.state().muteHeldAtReset = false;
    useTheFileOnTheMicrophone();
    click(findVisible(QStringLiteral("proceedButton")));
    ASSERT_TRUE(reaches(QStringLiteral("updateFailed")));
    // The reconnect then waits for answers until its replies time out.
    microphone.console().silent = true;
    EXPECT_FALSE(enabled(QStringLiteral("retryUpdateButton")));
    click(findVisible(QStringLiteral("retryUpdateButton")));
    if (shown(QStringLiteral("proceedButton"))) {
        EXPECT_FALSE(enabled(QStringLiteral("proceedButton")));
        click(findVisible(QStringLiteral("proceedButton")));
    }
    ASSERT_TRUE(waitFor([this] { return loggedStart(presentationLog, QStringLiteral("WARNING micConnectionController: reconnect: ")); },
                        20s));
    // Only one "mcu reset" reached the microphone, so the clicks made during the reconnect did not
    // start a second reset.
    EXPECT_EQ(linesReceived(QStringLiteral("mcu reset")), 1);
    EXPECT_EQ(step(), QStringLiteral("updateFailed"));
    // Once the reconnect has ended, the retry leads on.
    ASSERT_TRUE(waitFor([this] { return enabled(QStringLiteral("retryUpdateButton")); }));
    click(findVisible(QStringLiteral("retryUpdateButton")));
    ASSERT_TRUE(reaches(QStringLiteral("hasTransferred")));
    EXPECT_TRUE(enabled(QStringLiteral("proceedButton")));
}

TEST_F(MicUpdateDialogTest, ANewOpeningStartsAfresh) {
    chooseFittingArchive();
    click(findVisible(QStringLiteral("updateCancelButton")));
    ASSERT_TRUE(waitFor([this] { return step() == QStringLiteral("<closed>"); }));
    openDialog();
    ASSERT_TRUE(reaches(QStringLiteral("selectFile")));
    // Cancelling drops the chosen file, so a new opening shows no choice.
    EXPECT_EQ(textOf(QStringLiteral("chosenPathText")), QStringLiteral("No file selected"));
}

class MicUpdateProgressTest : public MicUpdateDialogTest {
protected:
    // The stalled transfer ends with the link, before the holders it works with go.
    void TearDown() override {
        // Unplugging ends the stalled transfer as a failure, so it finishes before the base
        // TearDown clears the objects it uses.
        microphone.unplug();
        EXPECT_TRUE(reaches(QStringLiteral("updateFailed")));
        MicUpdateDialogTest::TearDown();
    }

    // A transfer that stays at its first step: the microphone goes silent once the file is chosen.
    void startStalledTransfer() {
        tidewell::MicUpdateTimings timings = container_.read(tidewell::micUpdateTimingsProvider)->state();
        // All six loader limits are raised to 30 s so that the stalled transfer does not fail
        // while a test runs.
        timings.loader.fwu = ks::MicFwuTimeouts{30s, 30s, 30s, 30s, 30s, 30s};
        container_.read(tidewell::micUpdateTimingsProvider)->setState(timings);
        chooseFittingArchive();
        // The microphone goes silent only after the file check has been answered, so the transfer
        // gets no replies and stays at its first step.
        microphone.console().silent = true;
        click(findVisible(QStringLiteral("nextButton")));
        ASSERT_TRUE(reaches(QStringLiteral("fileSelected")));
        click(findVisible(QStringLiteral("transferButton")));
        ASSERT_TRUE(reaches(QStringLiteral("transferring")));
    }
    void hold(tidewell::AsyncValue<ks::MicLoaderEvent> value) {
        // Sets the progress repo the same way the loader's events do, and the dialog shows
        // whatever the repo holds.
        container_.read(tidewell::micUpdateProgressRepoProvider)->setState(std::move(value));
    }
    bool percentShown(const QString &text) const {
        return waitFor([&] { return textOf(QStringLiteral("progressPercentText")) == text; });
    }
};

TEST_F(MicUpdateProgressTest, ProgressSetsThePercentageAndStatusesAndErrorsKeepIt) {
    startStalledTransfer();
    using Event = tidewell::AsyncValue<ks::MicLoaderEvent>;
    hold(Event::loading());
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("progressWaitingRing")); }));
    EXPECT_FALSE(shown(QStringLiteral("progressPercentText")));

    // A progress of 42.5 shows as "42.5%" and sets the ring fraction to 0.425, which is 42.5 /
    // 100.
    hold(Event::data(ks::UpdateProgress(kMicPort, 42.5)));
    EXPECT_TRUE(percentShown(QStringLiteral("42.5%")));
    EXPECT_FALSE(shown(QStringLiteral("progressWaitingRing")));
    EXPECT_DOUBLE_EQ(findVisible(QStringLiteral("progressRing"))->property("fraction").toDouble(), 0.425);

    hold(Event::data(ks::UpdateStatus(kMicPort, std::nullopt, ks::MicrophoneUpdateStep::downloading)));
    // A status event followed by an error leaves the last percentage and fraction unchanged.
    hold(Event::error(std::make_exception_ptr(ks::Exception(QStringLiteral("link lost")))));
    waitForFrames(1);
    EXPECT_EQ(textOf(QStringLiteral("progressPercentText")), QStringLiteral("42.5%"));
    EXPECT_DOUBLE_EQ(findVisible(QStringLiteral("progressRing"))->property("fraction").toDouble(), 0.425);
}

TEST_F(MicUpdateProgressTest, ASecondUpdateStartsFromTheEventStillHeld) {
    // What an earlier transfer of the run left.
    hold(tidewell::AsyncValue<ks::MicLoaderEvent>::data(ks::UpdateProgress(kMicPort, 42.5)));
    startStalledTransfer();
    EXPECT_TRUE(percentShown(QStringLiteral("42.5%")));
    EXPECT_FALSE(shown(QStringLiteral("progressWaitingRing")));
}

TEST(MicUpdateStateTest, TextFormNamesTheType) {
    // The text form puts "MicUpdateState." before the value's name.
    EXPECT_EQ(tidewell::toString(tidewell::MicUpdateState::hasTransferred), QStringLiteral("MicUpdateState.hasTransferred"));
    EXPECT_EQ(tidewell::toString(tidewell::MicUpdateState::none), QStringLiteral("MicUpdateState.none"));
}

} // namespace
} // namespace mic_screens_test

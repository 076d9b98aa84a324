/*
 * Exercises the firmware panel of the file selector window over a stored school holding a KS-SIM
 * device at host 40 (hardware type 0a1b) and a KS-AMP4 at host 41 (021b). Each test queues picker
 * answers, clicks "select_firmware", answers the verify dialog and then reads back the file box,
 * the firmware filter key, the ticked devices, the snack bars and the "presentation" log lines.
 * Rejected files run through a parameterised suite whose cases each start from an accepted
 * archive, so they can show that a failed pick keeps the earlier firmware. The last tests cover a
 * pick left open across a tab switch and the reset both panels get after a switch.
 */
#include "file_selector_screen_fixture.h"

namespace {

// Base object name of the verify dialog; the fixture finds its text and buttons by appending
// "Text", "Select" or "Cancel".
const QString kDialog = QStringLiteral("firmwareInfoDialog");

class FirmwareSelectorTest : public FileSelectorScreenTest {
protected:
    // The base SetUp runs first because it builds the container and window that storeSchool and
    // loadDeviceList use.
    void SetUp() override {
        FileSelectorScreenTest::SetUp();
        const qint64 school = storeSchool(40, 41);
        storeDevice(school, 40, QStringLiteral("KS-SIM"), QStringLiteral("0a1b"));
        storeDevice(school, 41, QStringLiteral("KS-AMP4"), QStringLiteral("021b"));
        // Blocks until both stored devices are listed, so listedAt(40) and listedAt(41) find them
        // in every test.
        loadDeviceList(2);
    }

    // Picks the archive, checks the dialog opened and answers it.
    void chooseThroughTheDialog(const QString &path, const QString &button = QStringLiteral("Select")) {
        // The answer must be queued before the click, since the picker hands out queued answers in
        // order.
        queuePick(path);
        click(find(QStringLiteral("select_firmware")));
        answerDialog(kDialog, button);
    }

    // findVisible yields null while the hint stands in for the box, and textOf turns that into an
    // empty string.
    QString boxName() const { return textOf(findVisible(QStringLiteral("firmwareFileName"))); }
    bool hintShown() const { return shown(QStringLiteral("firmwareFileHint")); }
};

TEST_F(FirmwareSelectorTest, ACancelledPickShowsNoFileSelected) {
    // A queued nullopt is read as a cancelled pick.
    queueCancelledPick();
    click(find(QStringLiteral("select_firmware")));

    ASSERT_TRUE(waitFor([&] { return !snackBars_.isEmpty(); }));
    EXPECT_EQ(snackBars_, QStringList{QStringLiteral("No file selected")});
    EXPECT_FALSE(dialogOpen(kDialog));
    // The picker records each request, so its label and extension can be checked.
    ASSERT_EQ(filePicker_->asked.size(), 1U);
    EXPECT_EQ(filePicker_->asked.front().label, QStringLiteral("firmware image"));
    EXPECT_EQ(filePicker_->asked.front().extension, QStringLiteral("cua"));
    EXPECT_TRUE(presentationLog_.lines.contains(QStringLiteral("INFO Select firmware")));
}

// name is both the written file's name and, up to its first dot, the test's name; snackBar is the
// exact message expected.
struct FailedChoice {
    const char *name;
    QByteArray bytes;
    const char *snackBar;
};

class FirmwareChoiceFailureTest : public FirmwareSelectorTest, public testing::WithParamInterface<FailedChoice> {};

TEST_P(FirmwareChoiceFailureTest, AFileThatFailsItsCheckShowsWhyAndKeepsTheEarlierFirmware) {
    // A good archive comes first so the failed pick has an earlier choice to keep.
    chooseThroughTheDialog(writeArchive(QStringLiteral("good.cua")));
    ASSERT_EQ(boxName(), QStringLiteral("good.cua"));

    queuePick(writeFile(QString::fromLatin1(GetParam().name), GetParam().bytes));
    click(find(QStringLiteral("select_firmware")));

    ASSERT_TRUE(waitFor([&] { return !snackBars_.isEmpty(); }));
    EXPECT_EQ(snackBars_, QStringList{QString::fromLatin1(GetParam().snackBar)});
    EXPECT_FALSE(dialogOpen(kDialog));
    EXPECT_EQ(boxName(), QStringLiteral("good.cua"));
    EXPECT_TRUE(filterHas(tidewell::DeviceListFilterKeys::firmwareFilter));
}

INSTANTIATE_TEST_SUITE_P(
    Files, FirmwareChoiceFailureTest,
    testing::Values(FailedChoice{"not_a_zip.cua", "plain text, no archive", "Exception: Cua is missing DevTypeID"},
                    FailedChoice{"spaced_id.cua",
                                 sim::CuaBuilder().entry(QStringLiteral("update.info"), "DevTypeID=0x1 2B").build(),
                                 "Cua file cannot be loaded"}),
    [](const testing::TestParamInfo<FailedChoice> &info) {
        // The name is cut at its first dot: "not_a_zip.cua" gives "not_a_zip" and "spaced_id.cua"
        // gives "spaced_id".
        return QString::fromLatin1(info.param.name).section(u'.', 0, 0).toStdString();
    });

TEST_F(FirmwareSelectorTest, TheVerifyDialogShowsTheArchivesNameAndTypeAndCancelChangesNothing) {
    chooseThroughTheDialog(writeArchive(QStringLiteral("first.cua")));
    select(listedAt(40));
    // The log is cleared after the first choice, so only the second attempt's lines are compared
    // below.
    presentationLog_.lines.clear();

    queuePick(writeArchive(QStringLiteral("second.cua")));
    click(find(QStringLiteral("select_firmware")));
    ASSERT_TRUE(waitFor([&] { return dialogOpen(kDialog); }));
    EXPECT_EQ(findObject(kDialog)->property("title").toString(), QStringLiteral("Verify firmware"));
    // "0x0a1b" is kSimType, read from the archive that writeArchive builds.
    EXPECT_EQ(dialogText(kDialog), QStringLiteral("Filename:\n second.cua \n\nDevice hw id:\n0x0a1b\n"));
    answerDialog(kDialog, QStringLiteral("Cancel"));

    EXPECT_EQ(boxName(), QStringLiteral("first.cua"));
    EXPECT_EQ(chosenFirmware()->filename, QStringLiteral("first.cua"));
    EXPECT_TRUE(filterHas(tidewell::DeviceListFilterKeys::firmwareFilter));
    EXPECT_EQ(selectedCount(), 1U);
    EXPECT_TRUE(enabled(QStringLiteral("update_firmware")));
    EXPECT_EQ(presentationLog_.lines,
              (QStringList{QStringLiteral("INFO Select firmware"), QStringLiteral("INFO Cancel Select Firmware")}));
}

TEST_F(FirmwareSelectorTest, EscapeClosesTheDialogLikeCancelWithoutItsLogLine) {
    queuePick(writeArchive(QStringLiteral("fw.cua")));
    click(find(QStringLiteral("select_firmware")));
    ASSERT_TRUE(waitFor([&] { return dialogOpen(kDialog); }));

    // The key press closes the dialog without going through its Cancel button, so the Cancel log
    // line is not expected.
    pressKey(Qt::Key_Escape);

    ASSERT_TRUE(waitFor([&] { return !dialogOpen(kDialog); }));
    EXPECT_TRUE(hintShown());
    // No firmware was ever accepted in this test, so there is nothing to fall back to.
    EXPECT_FALSE(chosenFirmware().has_value());
    EXPECT_FALSE(presentationLog_.lines.contains(QStringLiteral("INFO Cancel Select Firmware")));
}

TEST_F(FirmwareSelectorTest, SelectChoosesTheArchiveAndUpdateWaitsForATickedDevice) {
    // The KS-AMP4 is ticked before any firmware is chosen; the checks below expect choosing a 0a1b
    // archive to leave no device ticked.
    select(listedAt(41));
    EXPECT_TRUE(hintShown());
    EXPECT_TRUE(selectDevicesTipBecomes(QStringLiteral("Firmware"), false));

    chooseThroughTheDialog(writeArchive(QStringLiteral("fw.cua")));

    EXPECT_FALSE(hintShown());
    EXPECT_EQ(boxName(), QStringLiteral("fw.cua"));
    // The filter holds the hardware type "0a1b", which matches only the KS-SIM device at host 40.
    EXPECT_EQ(
        container_.read(tidewell::deviceListFilterProvider)->state().at(tidewell::DeviceListFilterKeys::firmwareFilter),
        tidewell::DeviceListFilterMapValue(QStringLiteral("0a1b")));
    EXPECT_EQ(selectedCount(), 0U);
    EXPECT_FALSE(enabled(QStringLiteral("update_firmware")));
    EXPECT_TRUE(selectDevicesTipBecomes(QStringLiteral("Firmware"), true));

    select(listedAt(40));

    ASSERT_TRUE(waitFor([&] { return enabled(QStringLiteral("update_firmware")); }));
    EXPECT_TRUE(selectDevicesTipBecomes(QStringLiteral("Firmware"), false));
    EXPECT_TRUE(presentationLog_.lines.contains(QStringLiteral("INFO Accept Select Firmware")));
}

TEST_F(FirmwareSelectorTest, RemovingTheFirmwareBringsTheHintBackAndDropsItsKey) {
    chooseThroughTheDialog(writeArchive(QStringLiteral("fw.cua")));
    select(listedAt(40));
    ASSERT_TRUE(waitFor([&] { return enabled(QStringLiteral("update_firmware")); }));

    // The remove button is looked up only while it is shown.
    click(findVisible(QStringLiteral("firmwareFileRemove")));

    ASSERT_TRUE(waitFor([&] { return hintShown(); }));
    EXPECT_FALSE(enabled(QStringLiteral("update_firmware")));
    EXPECT_FALSE(filterHas(tidewell::DeviceListFilterKeys::firmwareFilter));
    EXPECT_FALSE(chosenFirmware().has_value());
    EXPECT_TRUE(selectDevicesTipBecomes(QStringLiteral("Firmware"), false));
    EXPECT_TRUE(presentationLog_.lines.contains(QStringLiteral("INFO Remove selected firmware")));
}

TEST_F(FirmwareSelectorTest, AnArchiveGoneBeforeSelectChoosesNothingAndSaysWhy) {
    chooseThroughTheDialog(writeArchive(QStringLiteral("first.cua")));
    select(listedAt(40));
    const QString second = writeArchive(QStringLiteral("second.cua"));
    queuePick(second);
    click(find(QStringLiteral("select_firmware")));
    ASSERT_TRUE(waitFor([&] { return dialogOpen(kDialog); }));

    // The file is deleted while the dialog is open, so Select has to reload a path that no longer
    // exists.
    ASSERT_TRUE(QFile::remove(second));
    answerDialog(kDialog, QStringLiteral("Select"));

    ASSERT_TRUE(waitFor([&] { return !snackBars_.isEmpty(); }));
    // Only a non-empty message is required; its wording is not fixed here.
    EXPECT_FALSE(snackBars_.front().isEmpty());
    EXPECT_EQ(boxName(), QStringLiteral("first.cua"));
    EXPECT_EQ(chosenFirmware()->filename, QStringLiteral("first.cua"));
    EXPECT_TRUE(filterHas(tidewell::DeviceListFilterKeys::firmwareFilter));
    EXPECT_EQ(selectedCount(), 1U);
}

TEST_F(FirmwareSelectorTest, APickAnsweredAfterTheTabWasLeftShowsNothing) {
    // The held picker stands in for the queued one, so the pick stays open until the test answers
    // it.
    const auto held = std::make_shared<HeldFilePicker>();
    container_.read(tidewell::filePickerProvider)->setState(held);
    click(find(QStringLiteral("select_firmware")));
    ASSERT_TRUE(held->asked());

    switchTab(QStringLiteral("microphonesTabButton"));
    // The panel is gone before the answer arrives, so nothing is left to show it.
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("firmwareSelectorWidget")) == nullptr; }));
    held->answer(writeArchive(QStringLiteral("fw.cua")));
    switchTab(QStringLiteral("networkDevicesTabButton"));

    // The check runs to its end in the same resumption as the answer's delivery.
    ASSERT_TRUE(waitFor([&] { return held->delivered == 1; }));
    // Back on the tab, a late answer must open no dialog, show no snack bar and leave the hint in
    // place.
    EXPECT_FALSE(dialogOpen(kDialog));
    EXPECT_TRUE(snackBars_.isEmpty());
    EXPECT_TRUE(hintShown());
}

TEST_F(FirmwareSelectorTest, AfterATabSwitchBothPanelsShowTheirHintsAndNoFilter) {
    chooseThroughTheDialog(writeArchive(QStringLiteral("fw.cua")));
    queuePick(writeConfiguration(QStringLiteral("a.cfg")));
    click(find(QStringLiteral("select_config")));
    answerDialog(QStringLiteral("configurationInfoDialog"), QStringLiteral("Select"));
    select(listedAt(40));
    ASSERT_TRUE(waitFor(
        [&] { return enabled(QStringLiteral("update_firmware")) && enabled(QStringLiteral("update_config")); }));
    // Confirms a configuration was chosen too, so the hint reappearing later is a change.
    ASSERT_FALSE(shown(QStringLiteral("configurationFileHint")));
    // Drops the fixture's own subscriptions to the list and filter before the switch, so the
    // checks below read those providers as the window alone leaves them.
    watching_.clear();

    switchTab(QStringLiteral("microphonesTabButton"));
    switchTab(QStringLiteral("networkDevicesTabButton"));

    EXPECT_TRUE(hintShown());
    EXPECT_TRUE(shown(QStringLiteral("configurationFileHint")));
    EXPECT_FALSE(filterHas(tidewell::DeviceListFilterKeys::firmwareFilter));
    EXPECT_FALSE(filterHas(tidewell::DeviceListFilterKeys::configFileFilter));
    EXPECT_FALSE(enabled(QStringLiteral("update_firmware")));
    EXPECT_FALSE(enabled(QStringLiteral("update_config")));
}

} // namespace

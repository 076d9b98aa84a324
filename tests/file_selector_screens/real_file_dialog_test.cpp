/*
 * Drives both file panels of the selector screen through the real Qt file dialog instead of a
 * scripted picker. SetUp puts a DialogFilePicker into the provider the screen reads. The helpers
 * then press a panel's choose button, wait until the dialog is drawn, and cancel or pick a file
 * through a QtFileDialog view of the window. The tests check the name filter each panel asks for,
 * what each panel shows after a cancel, that a chosen file reaches the firmware verify dialog, and
 * that a dialog whose QML cannot be loaded becomes a notice and a logged warning.
 */
#include "file_selector_screen_fixture.h"

#include "ks_tidewell_app/src/common_widgets/seams/dialog_file_picker.h"

#include "qt_file_dialog.h"

namespace {

// Both file panels with the program's own picker: Qt's file dialog, opened for real.
class RealFileDialogTest : public FileSelectorScreenTest {
protected:
    void SetUp() override {
        FileSelectorScreenTest::SetUp();
        // Runs after the base SetUp, so it replaces whatever picker the fixture installed; a test
        // can call usePicker again to swap it.
        usePicker(std::make_shared<tidewell::DialogFilePicker>());
    }

    void usePicker(std::shared_ptr<tidewell::FilePicker> picker) {
        // Replaces the provider's state, so the next press of either panel's choose button goes
        // through this picker.
        container_.read(tidewell::filePickerProvider)->setState(std::move(picker));
    }

    // Presses the panel's choose button; true once Qt's dialog is drawn.
    bool opens(const QString &chooseButton) {
        click(find(chooseButton));
        return waitFor([&] { return fileDialog().shownPopup() != nullptr; });
    }

    // True once the picker has let its dialog go, which it does when the answer is taken.
    bool cancels() {
        fileDialog().press(QStringLiteral("Cancel"));
        return waitFor([&] { return fileDialog().request() == nullptr; });
    }

    // Builds a fresh view over window_ on each call, so every check sees the dialog as it is at
    // that moment.
    testing_support::QtFileDialog fileDialog() const { return testing_support::QtFileDialog(window_); }
};

// One row per panel: its choose button, the single name filter its dialog must offer, and the
// snack-bar texts a cancel must leave behind, which is none for the configuration panel.
struct CancelCase {
    const char *chooseButton;
    const char *nameFilter;
    QStringList snackBars;
};

TEST_F(RealFileDialogTest, EachPanelOpensTheDialogForItsFileTypeAndACancelShowsWhatThePanelShows) {
    const CancelCase cases[] = {
        {"select_firmware", "firmware image (*.cua)", {QStringLiteral("No file selected")}},
        {"select_config", "configuration file (*.cfg)", {}},
    };
    for (const CancelCase &cancel : cases) {
        SCOPED_TRACE(cancel.chooseButton);
        // Cleared for each row so the firmware row's notice is not counted against the
        // configuration row.
        snackBars_.clear();
        ASSERT_TRUE(opens(QString::fromLatin1(cancel.chooseButton)));
        EXPECT_EQ(fileDialog().nameFilters(), QStringList{QString::fromLatin1(cancel.nameFilter)});

        ASSERT_TRUE(cancels());

        // Waits for the expected count first because the notice arrives asynchronously; for the
        // row that expects none, this passes at once.
        EXPECT_TRUE(waitFor([&] { return snackBars_.size() == cancel.snackBars.size(); }));
        EXPECT_EQ(snackBars_, cancel.snackBars);
        EXPECT_FALSE(dialogOpen(QStringLiteral("firmwareInfoDialog")));
        EXPECT_FALSE(dialogOpen(QStringLiteral("configurationInfoDialog")));
    }
}

TEST_F(RealFileDialogTest, AFileChosenInTheDialogReachesItsVerifyDialog) {
    const QString path = writeArchive(QStringLiteral("chosen.cua"));
    ASSERT_TRUE(opens(QStringLiteral("select_firmware")));

    // Moves the dialog to the folder writeArchive wrote into, then waits for the listing to show
    // the file before clicking it.
    fileDialog().showFolder(QFileInfo(path).absolutePath());
    ASSERT_TRUE(waitFor([&] { return fileDialog().entry(QStringLiteral("chosen.cua")) != nullptr; }));
    fileDialog().clickOn(fileDialog().entry(QStringLiteral("chosen.cua")));
    fileDialog().press(QStringLiteral("Open"));

    ASSERT_TRUE(waitFor([&] { return dialogOpen(QStringLiteral("firmwareInfoDialog")); }));
    EXPECT_TRUE(dialogText(QStringLiteral("firmwareInfoDialog")).contains(QStringLiteral("chosen.cua")));
    EXPECT_TRUE(snackBars_.isEmpty());
}

TEST_F(RealFileDialogTest, ADialogThatCannotBeMadeIsANoticeOnEitherPanelNotACrash) {
    // A URL with no QML behind it, so building the dialog fails on every press.
    usePicker(std::make_shared<tidewell::DialogFilePicker>(QUrl(QStringLiteral("qrc:/Tidewell/NoSuchDialog.qml"))));
    for (const char *chooseButton : {"select_firmware", "select_config"}) {
        SCOPED_TRACE(chooseButton);
        snackBars_.clear();
        presentationLog_.lines.clear();

        click(find(QString::fromLatin1(chooseButton)));

        ASSERT_TRUE(waitFor([&] { return !snackBars_.isEmpty(); }));
        EXPECT_TRUE(snackBars_.front().startsWith(
            QStringLiteral("The file dialog could not be opened: qrc:/Tidewell/NoSuchDialog.qml")))
            << snackBars_.front().toStdString();
        // After the failure no request is left open, so the next press starts afresh.
        EXPECT_EQ(fileDialog().request(), nullptr);
        EXPECT_TRUE(std::any_of(presentationLog_.lines.cbegin(), presentationLog_.lines.cend(), [](const QString &line) {
            return line.startsWith(QStringLiteral("WARNING File dialog: qrc:/Tidewell/NoSuchDialog.qml"));
        })) << presentationLog_.lines.join(u'\n').toStdString();
        // Each notice waits for the one before to go.
        ASSERT_TRUE(waitFor([&] { return !messageArea().showing(); }));
    }
}

} // namespace

/*
 * Tests the update dialog's Open button with the real DialogFilePicker, which opens Qt's file
 * dialog inside the window. SetUp puts that picker into filePickerProvider, connects, presses the
 * firmware update button and waits for the selectFile step. The tests then drive the dialog
 * through QtFileDialog to cancel it, to pick an archive from socketDir, and to use a picker whose
 * QML cannot be loaded.
 */
#include "mic_update_screen_fixture.h"

#include "ks_tidewell_app/src/common_widgets/seams/dialog_file_picker.h"

#include "qt_file_dialog.h"

#include <QColor>

namespace mic_screens_test {
namespace {

// The update dialog's "Open" with the program's own picker: Qt's file dialog, opened for real.
class MicRealFileDialogTest : public MicUpdateScreenTest {
protected:
    void SetUp() override {
        MicUpdateScreenTest::SetUp();
        // The picker is set before the dialog is opened, so every Open in these tests goes through
        // the real picker.
        container_.read(tidewell::filePickerProvider)->setState(std::make_shared<tidewell::DialogFilePicker>());
        connectWith(tidewell::MicUpdateTimings{});
        click(findVisible(QStringLiteral("firmwareUpdateButton")));
        // An assertion in SetUp ends the test here, so no test body runs against a dialog that
        // never reached the file choice.
        ASSERT_TRUE(reaches(QStringLiteral("selectFile")));
    }

    // A new helper is built on each call, so each call looks at the window as it stands at that
    // moment.
    testing_support::QtFileDialog fileDialog() const { return testing_support::QtFileDialog(window_); }

    // Presses "Open"; true once Qt's dialog is drawn.
    bool opens() {
        click(findVisible(QStringLiteral("openFileButton")));
        // Returns false if no popup is drawn before waitFor gives up.
        return waitFor([&] { return fileDialog().shownPopup() != nullptr; });
    }
};

TEST_F(MicRealFileDialogTest, OpenShowsTheFirmwareDialogAndACancelChangesNothing) {
    ASSERT_TRUE(opens());
    // The single filter shows that the picker asked for firmware archives with the .cua extension.
    EXPECT_EQ(fileDialog().nameFilters(), QStringList{QStringLiteral("Firmware (*.cua)")});

    fileDialog().press(QStringLiteral("Cancel"));

    // Waiting until the request is gone makes sure the cancel has reached the dialog before the
    // unchanged state is checked.
    ASSERT_TRUE(waitFor([&] { return fileDialog().request() == nullptr; }));
    EXPECT_EQ(textOf(QStringLiteral("chosenPathText")), QStringLiteral("No file selected"));
    EXPECT_FALSE(enabled(QStringLiteral("nextButton")));
    EXPECT_FALSE(shown(QStringLiteral("snackBar")));
    EXPECT_EQ(step(), QStringLiteral("selectFile"));
}

TEST_F(MicRealFileDialogTest, AFileChosenInTheDialogBecomesTheChoice) {
    const QString path = fittingArchive(600);
    ASSERT_TRUE(opens());

    fileDialog().showFolder(socketDir.path());
    // The folder listing fills in after showFolder returns, so the entry is awaited before it is
    // clicked.
    ASSERT_TRUE(waitFor([&] { return fileDialog().entry(QStringLiteral("pelarine.cua")) != nullptr; }));
    fileDialog().clickOn(fileDialog().entry(QStringLiteral("pelarine.cua")));
    fileDialog().press(QStringLiteral("Open"));

    ASSERT_TRUE(waitFor([&] { return textOf(QStringLiteral("chosenPathText")) == path; }));
    EXPECT_TRUE(enabled(QStringLiteral("nextButton")));
}

TEST_F(MicRealFileDialogTest, ADialogThatCannotBeMadeIsARedNotice) {
    // This replaces the picker after SetUp has already reached selectFile, so only the next Open
    // uses the unloadable URL.
    container_.read(tidewell::filePickerProvider)
        ->setState(std::make_shared<tidewell::DialogFilePicker>(QUrl(QStringLiteral("qrc:/Tidewell/NoSuchDialog.qml"))));

    click(findVisible(QStringLiteral("openFileButton")));

    ASSERT_TRUE(waitFor([&] {
        const QQuickItem *bar = findVisible(QStringLiteral("snackBar"));
        // #F44336 is the red these tests use for failure notices.
        return bar != nullptr && bar->property("color").value<QColor>() == QColor(QStringLiteral("#F44336"));
    }));
    // The check uses startsWith because text may follow the URL, and on failure the full message
    // is printed.
    EXPECT_TRUE(textOf(QStringLiteral("snackBarMessage"))
                    .startsWith(QStringLiteral("The file dialog could not be opened: qrc:/Tidewell/NoSuchDialog.qml")))
        << textOf(QStringLiteral("snackBarMessage")).toStdString();
    EXPECT_EQ(step(), QStringLiteral("selectFile"));
}

} // namespace
} // namespace mic_screens_test

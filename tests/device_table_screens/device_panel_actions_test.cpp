/*
 * Screen tests for the device panel's actions: the column options dialog, the row and heading
 * check boxes, export, help, and each row's device page button. Column tests read the shown fields
 * from the columns provider in the container and compare them with the ticks in the optionsPopUp
 * dialog; Apply stores the ticks and Cancel drops them. Selection tests check the service's
 * selected targets and the log line written for each toggled row. Export and help tests point the
 * documents folder and the fixture's URL launcher at known states, then check snack bars, the
 * clipboard, opened URLs and severe log lines.
 */
#include "device_table_screen_fixture.h"

#include "ks_tidewell_app/src/features/device_list/application/device_list_columns.h"
#include "ks_tidewell_app/src/utils/app_settings.h"

#include "log_capture.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

namespace {

using tidewell::DeviceStatus;

// Three MACs that serve as row keys for inRow and cellText.
const QString kFirst = QStringLiteral("00:00:00:00:00:01");
const QString kSecond = QStringLiteral("00:00:00:00:00:02");
const QString kThird = QStringLiteral("00:00:00:00:00:03");

class DevicePanelActionsTest : public DeviceTableScreenTest {
protected:
    void TearDown() override {
        qunsetenv("XDG_CONFIG_HOME");
        DeviceTableScreenTest::TearDown();
    }

    void seedThree() {
        const qint64 school = storeSchool(QStringLiteral("North"));
        devices_.push_back(storeDevice(school, {kFirst, QStringLiteral("one")}));
        devices_.push_back(storeDevice(school, {kSecond, QStringLiteral("two")}));
        devices_.push_back(storeDevice(school, {kThird, QStringLiteral("three")}));
        loadDevices(3);
    }

    QStringList shownFields() {
        QStringList fields;
        // The provider's state lists column definitions in table order; each field enum is turned
        // into its name for comparison.
        for (const auto &definition : container_.read(tidewell::deviceListColumnsProvider)->state()) {
            fields.append(ks::enumName(definition.field));
        }
        return fields;
    }

    bool dialogOpen() const { return dialogProperty("opened"); }
    // Gone, with its closing transition, so it no longer takes clicks.
    bool dialogGone() const { return !dialogProperty("visible"); }
    // Both dialog checks read a boolean property of optionsPopUp, and yield false when the dialog
    // is not found.
    bool dialogProperty(const char *name) const {
        const QObject *dialog = findObject(QStringLiteral("optionsPopUp"));
        return dialog != nullptr && dialog->property(name).toBool();
    }
    void openDialog() {
        click(find(QStringLiteral("columnOptionsButton")));
        // A failed ASSERT inside a helper returns only from the helper; the calling test carries
        // on.
        ASSERT_TRUE(waitFor([&] { return dialogOpen(); }));
    }
    void tick(const QString &field) { click(shownItem(QStringLiteral("columnOptionBox:") + field)); }
    bool ticked(const QString &field) const {
        return shownItem(QStringLiteral("columnOptionBox:") + field)->property("checked").toBool();
    }

    std::vector<tidewell::DeviceDBPtr> devices_;
};

TEST_F(DevicePanelActionsTest, TheDialogListsTheOptionalFieldsTickedAsShown) {
    openDialog();
    // These eight fields can be toggled. The fixed columns schoolId, name and ip have no box.
    const QStringList optional{"mac", "product", "type", "fwVer", "cfgVer", "caclVer", "hwId", "blVer"};
    for (const QString &field : optional) {
        ASSERT_NE(shownItem(QStringLiteral("columnOptionBox:") + field), nullptr) << field.toStdString();
        EXPECT_EQ(ticked(field), shownFields().contains(field)) << field.toStdString();
    }
    for (const QString &field : {QStringLiteral("schoolId"), QStringLiteral("name"), QStringLiteral("ip")}) {
        EXPECT_EQ(shownItem(QStringLiteral("columnOptionBox:") + field), nullptr) << field.toStdString();
    }
    EXPECT_EQ(findObject(QStringLiteral("optionsPopUp"))->property("width").toInt(), 400);
}

TEST_F(DevicePanelActionsTest, ApplyStoresTheTickedFieldsInTableOrder) {
    // An empty choice still shows the three fixed columns.
    showFields({});
    ASSERT_TRUE(waitFor([&] { return shownFields() == QStringList{"schoolId", "name", "ip"}; }));
    openDialog();
    tick(QStringLiteral("type"));
    tick(QStringLiteral("mac"));
    EXPECT_TRUE(ticked(QStringLiteral("type")));
    // Ticks take effect only on Apply, so the shown fields are unchanged here.
    EXPECT_EQ(shownFields(), (QStringList{"schoolId", "name", "ip"}));
    click(findVisible(QStringLiteral("applyButton")));
    // The fields are stored in table order: mac comes before type, although type was ticked first.
    EXPECT_TRUE(waitFor([&] { return shownFields() == QStringList{"schoolId", "name", "ip", "mac", "type"}; }))
        << shownFields().join(u',').toStdString();
    EXPECT_TRUE(waitFor([&] { return dialogGone(); }));
    // The status heading leads the table, although status is not among the stored fields.
    EXPECT_EQ(headings(), (QStringList{"status", "schoolId", "name", "ip", "mac", "type"}));
}

TEST_F(DevicePanelActionsTest, CancelDropsTheTicks) {
    showFields({QStringLiteral("mac")});
    ASSERT_TRUE(waitFor([&] { return shownFields().contains(QStringLiteral("mac")); }));
    openDialog();
    tick(QStringLiteral("mac"));
    tick(QStringLiteral("blVer"));
    click(findVisible(QStringLiteral("cancelButton")));
    ASSERT_TRUE(waitFor([&] { return dialogGone(); }));
    // After Cancel, mac stays shown and blVer was never added.
    EXPECT_EQ(shownFields(), (QStringList{"schoolId", "name", "ip", "mac"}));
    openDialog();
    EXPECT_TRUE(ticked(QStringLiteral("mac")));
    EXPECT_FALSE(ticked(QStringLiteral("blVer")));
}

TEST_F(DevicePanelActionsTest, ApplyBringsTheFixedColumnsBackAfterAnEmptyStoredChoice) {
    // Storing an empty list directly leaves no columns at all, not even the fixed ones.
    testing_support::runUntilDone(deviceListService().storeColumns({}));
    ASSERT_TRUE(waitFor([&] { return shownFields().isEmpty(); }));
    openDialog();
    tick(QStringLiteral("fwVer"));
    click(findVisible(QStringLiteral("applyButton")));
    // Apply brings schoolId, name and ip back ahead of fwVer.
    EXPECT_TRUE(waitFor([&] { return shownFields() == QStringList{"schoolId", "name", "ip", "fwVer"}; }))
        << shownFields().join(u',').toStdString();
}

// Stored in an order that is not the sorted one, with a type reported in lower case: sorted as
// lower-cased types, descending, it goes between the other two.
TEST_F(DevicePanelActionsTest, ASortedColumnHiddenKeepsItsOrderWithoutArrowAndShowsItAgain) {
    const qint64 school = storeSchool(QStringLiteral("North"));
    storeDevice(school, {kFirst, QStringLiteral("a"), QStringLiteral("KS-BASE2")});
    storeDevice(school, {kSecond, QStringLiteral("b"), QStringLiteral("KS-SIM")});
    storeDevice(school, {kThird, QStringLiteral("c"), QStringLiteral("ks-hub8")});
    showFields({QStringLiteral("type")});
    loadDevices(3);
    ASSERT_TRUE(waitFor([&] { return heading(QStringLiteral("type")) != nullptr; }));
    // Descending by lower-cased type gives ks-sim, ks-hub8, ks-base2, which is the second, third,
    // then first device.
    const QStringList descending{kSecond, kThird, kFirst};
    click(heading(QStringLiteral("type")));
    click(heading(QStringLiteral("type")));
    ASSERT_TRUE(waitFor([&] { return rowMacs() == descending; })) << rowMacs().join(u',').toStdString();
    ASSERT_TRUE(arrowOn(QStringLiteral("type")));
    // Hiding the sorted column keeps the row order, but no heading shows an arrow.
    showFields({});
    ASSERT_TRUE(waitFor([&] { return heading(QStringLiteral("type")) == nullptr; }));
    placeRows();
    EXPECT_EQ(rowMacs(), descending);
    for (const QString &field : headings()) {
        EXPECT_FALSE(arrowOn(field)) << field.toStdString();
    }
    showFields({QStringLiteral("type")});
    ASSERT_TRUE(waitFor([&] { return heading(QStringLiteral("type")) != nullptr; }));
    // Showing type again brings its arrow back, because the sort was kept.
    EXPECT_TRUE(arrowOn(QStringLiteral("type")));
    placeRows();
    EXPECT_EQ(rowMacs(), descending);
}

TEST_F(DevicePanelActionsTest, TogglingARowLogsItsPositionAndSelectsIt) {
    seedThree();
    chooseFirmware();
    ASSERT_TRUE(waitFor([&] { return inRow(kSecond, QStringLiteral("rowCheckBox")) != nullptr; }));
    testing_support::LogCapture log(QStringLiteral("presentation"));
    click(inRow(kSecond, QStringLiteral("rowCheckBox")));
    EXPECT_TRUE(waitFor([&] { return deviceListService().targetIsSelected(*devices_[1]); }));
    // The second row is logged as row 1, counting from zero.
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("INFO Toggle row: 1, value: true")});
    EXPECT_TRUE(inRow(kSecond, QStringLiteral("rowCheckBox"))->property("checked").toBool());
    // With one of three rows selected, the heading box is partly checked.
    EXPECT_EQ(findVisible(QStringLiteral("headingCheckBox"))->property("checkState").toInt(), Qt::PartiallyChecked);
}

TEST_F(DevicePanelActionsTest, TheHeadingBoxSelectsAllThenNoneAndTouchesOnlyChangedRows) {
    seedThree();
    chooseFirmware();
    ASSERT_TRUE(waitFor([&] { return inRow(kSecond, QStringLiteral("rowCheckBox")) != nullptr; }));
    // Row 1 is selected first, so the heading click changes only rows 0 and 2.
    click(inRow(kSecond, QStringLiteral("rowCheckBox")));
    ASSERT_TRUE(waitFor([&] { return deviceListService().selectedTargets().size() == 1; }));
    testing_support::LogCapture log(QStringLiteral("presentation"));
    click(findVisible(QStringLiteral("headingCheckBox")));
    EXPECT_TRUE(waitFor([&] { return deviceListService().selectedTargets().size() == 3; }))
        << deviceListService().selectedTargets().size();
    // Only rows whose value changed are logged, so row 1 is absent.
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("INFO Toggle row: 0, value: true"),
                                      QStringLiteral("INFO Toggle row: 2, value: true")}));
    EXPECT_EQ(findVisible(QStringLiteral("headingCheckBox"))->property("checkState").toInt(), Qt::Checked);
    click(findVisible(QStringLiteral("headingCheckBox")));
    EXPECT_TRUE(waitFor([&] { return deviceListService().selectedTargets().empty(); }));
    // Clearing the selection logs one line for each of the three rows, five lines in all.
    EXPECT_EQ(log.lines.size(), 5);
    for (const QString &mac : {kFirst, kSecond, kThird}) {
        EXPECT_FALSE(inRow(mac, QStringLiteral("rowCheckBox"))->property("checked").toBool());
    }
}

TEST_F(DevicePanelActionsTest, ExportShowsThePathAndCopiesItOnRequest) {
    // The documents folder is created under the fixture's home_ directory, and the export is
    // expected there as export.csv.
    const QString documents = home_.filePath(QStringLiteral("MyDocuments"));
    ASSERT_TRUE(QDir().mkpath(documents));
    useDocumentsFolder(documents);
    seedThree();
    click(find(QStringLiteral("exportButton")));
    const QString path = QDir(documents).filePath(QStringLiteral("export.csv"));
    ASSERT_TRUE(waitFor([&] { return shownSnackBars_.contains(path); })) << shownSnackBars_.join(u',').toStdString();
    EXPECT_EQ(messageArea().actionLabel(), QStringLiteral("Copy path"));
    // The clipboard is cleared first, so the comparison proves the path came from pressing the
    // action.
    QGuiApplication::clipboard()->clear();
    messageArea().pressAction();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(DevicePanelActionsTest, AFailedExportShowsNothing) {
    // A file where the folder should be: nothing can be written inside it.
    const QString blocked = home_.filePath(QStringLiteral("NotAFolder"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // NotAFolder is a file, so the export cannot create export.csv inside it.
    useDocumentsFolder(blocked);
    seedThree();
    testing_support::LogCapture log(QStringLiteral("presentation"));
    click(find(QStringLiteral("exportButton")));
    ASSERT_TRUE(waitFor([&] { return !log.lines.isEmpty(); }));
    // The failure appears only as a severe log line from the model; no snack bar is shown.
    EXPECT_TRUE(log.lines.front().startsWith(QStringLiteral("SEVERE tidewell::DevicesActionsModel: Exception: Cannot write")))
        << log.lines.front().toStdString();
    EXPECT_TRUE(shownSnackBars_.isEmpty());
}

TEST_F(DevicePanelActionsTest, HelpOpensThePageOnTheWebServicesHost) {
    click(find(QStringLiteral("helpButton")));
    // The page URL is built from the web services host in AppSettings.
    const QUrl page(QStringLiteral("http://") + tidewell::AppSettings::webServicesHost() +
                    QStringLiteral("/rmtlnk/ref/kstidewell/1.0.0"));
    ASSERT_TRUE(waitFor([&] { return !urlLauncher_->opened.isEmpty(); }));
    EXPECT_EQ(urlLauncher_->opened, QList<QUrl>{page});
}

TEST_F(DevicePanelActionsTest, HelpThatCannotBeOpenedShowsNothingAndIsLogged) {
    // With openable false the launch fails; the failure is logged as severe and nothing is
    // recorded as opened.
    urlLauncher_->openable = false;
    testing_support::LogCapture log(QStringLiteral("presentation"));
    click(find(QStringLiteral("helpButton")));
    ASSERT_TRUE(waitFor([&] { return !log.lines.isEmpty(); }));
    EXPECT_EQ(log.lines.front(), QStringLiteral("SEVERE tidewell::DevicesActionsModel: Could not launch http://") +
                                     tidewell::AppSettings::webServicesHost() +
                                     QStringLiteral("/rmtlnk/ref/kstidewell/1.0.0"));
    EXPECT_TRUE(urlLauncher_->opened.isEmpty());
    EXPECT_TRUE(shownSnackBars_.isEmpty());
}

TEST_F(DevicePanelActionsTest, AnOnlineDeviceOffersItsPageAndAnOfflineOneKeepsTheSlotEmpty) {
    seedThree();
    // Device 0 is online, device 1 is offline, and device 2 keeps its loaded status.
    deviceList().setDeviceStatus({devices_[0]}, DeviceStatus::online);
    deviceList().setDeviceStatus({devices_[1]}, DeviceStatus::offline);
    ASSERT_TRUE(waitFor([&] { return inRow(kFirst, QStringLiteral("devicePageButton")) != nullptr; }));
    EXPECT_EQ(inRow(kSecond, QStringLiteral("devicePageButton")), nullptr);
    // Both rows keep a slot 28 wide whether or not a button is shown, so their ip cells come out
    // the same width.
    EXPECT_EQ(inRow(kFirst, QStringLiteral("devicePageSlot"))->width(), 28);
    EXPECT_EQ(inRow(kSecond, QStringLiteral("devicePageSlot"))->width(), 28);
    EXPECT_EQ(cellText(kFirst, QStringLiteral("ip"))->width(), cellText(kSecond, QStringLiteral("ip"))->width());
    click(inRow(kFirst, QStringLiteral("devicePageButton")));
    ASSERT_TRUE(waitFor([&] { return !urlLauncher_->opened.isEmpty(); }));
    EXPECT_EQ(urlLauncher_->opened, QList<QUrl>{QUrl(QStringLiteral("http://10.0.0.1/"))});
}

} // namespace

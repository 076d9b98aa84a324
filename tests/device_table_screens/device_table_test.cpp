/*
 * Checks what the device table shows for devices seeded into the store. This covers the empty
 * state, which rows a chosen firmware file highlights and how the others are dimmed, and sorting
 * by heading. It also covers in-place status updates, dashes for missing values, the format of
 * configuration versions, and the building of only the rows near the view on a long list. Each
 * test seeds schools and devices, loads them, may choose a firmware file or extra columns, and
 * then polls the shown items, because the view updates after each change rather than at once.
 */
#include "device_table_screen_fixture.h"

#include "ks_tidewell_app/src/features/device_list/domain/device_list_column_definition.h"

#include "log_capture.h"

namespace {

using tidewell::DeviceStatus;

class DeviceTableTest : public DeviceTableScreenTest {};

TEST_F(DeviceTableTest, WithoutDevicesOnlyTheHeadingRowAndNoDataShow) {
    // With nothing stored, the header still counts zero of zero. The first four headings are the
    // fixed columns in screen order.
    ASSERT_TRUE(waitFor([&] { return headerText() == QStringLiteral("0 of 0 devices highlighted"); }));
    EXPECT_NE(findVisible(QStringLiteral("noDataText")), nullptr);
    EXPECT_EQ(textOf(findVisible(QStringLiteral("noDataText"))), QStringLiteral("No data"));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(headings().mid(0, 4), (QStringList{"status", "schoolId", "name", "ip"}));
}

TEST_F(DeviceTableTest, WithoutAChosenFileEveryDeviceIsHighlightedAndNoneTakesATick) {
    const qint64 school = storeSchool(QStringLiteral("North"));
    storeDevice(school, {QStringLiteral("00:00:00:00:00:01"), QStringLiteral("one")});
    storeDevice(school, {QStringLiteral("00:00:00:00:00:02"), QStringLiteral("two"), QStringLiteral("KS-AMP4")});
    loadDevices(2);
    // With no firmware file no type is singled out, so both devices count as highlighted, the
    // "KS-AMP4" one included, and no tick boxes exist.
    EXPECT_TRUE(waitFor([&] { return headerText() == QStringLiteral("2 of 2 devices highlighted"); })) << headerText().toStdString();
    EXPECT_EQ(findVisible(QStringLiteral("noDataText")), nullptr);
    EXPECT_EQ(findVisible(QStringLiteral("headingCheckBox")), nullptr);
    for (QQuickItem *shown : rows()) {
        // Highlighted rows take the window's own background colour and show their name at full
        // opacity.
        EXPECT_EQ(colourOf(shown), window_->color());
        EXPECT_EQ(shownItem(QStringLiteral("rowCheckBox"), shown), nullptr);
        EXPECT_EQ(cellText(macOf(shown), QStringLiteral("name"))->opacity(), 1.0);
    }
}

TEST_F(DeviceTableTest, AChosenFirmwareHighlightsItsTypeAboveTheDimmedOthersAndCountsOnlyShownDevices) {
    const qint64 north = storeSchool(QStringLiteral("North"));
    const qint64 south = storeSchool(QStringLiteral("South"));
    storeDevice(north, {QStringLiteral("00:00:00:00:00:01"), QStringLiteral("amp"), QStringLiteral("KS-AMP4")});
    storeDevice(north, {QStringLiteral("00:00:00:00:00:02"), QStringLiteral("sim")});
    storeDevice(north, {QStringLiteral("00:00:00:00:00:03"), QStringLiteral("base"), QStringLiteral("KS-BASE2")});
    storeDevice(south, {QStringLiteral("00:00:00:00:00:04"), QStringLiteral("hidden sim")});
    loadDevices(4);
    // The south school is hidden before the firmware is chosen, yet its "KS-SIM" device matches
    // the firmware too. The expected "1 of 3" shows that hidden devices count neither as shown nor
    // as highlighted.
    hideSchool(south);
    chooseFirmware();
    ASSERT_TRUE(waitFor([&] { return headerText() == QStringLiteral("1 of 3 devices highlighted"); })) << headerText().toStdString();
    // The single highlighted row, the north "KS-SIM" device, moves to the top.
    ASSERT_TRUE(waitFor([&] { return rowMacs().size() == 3 && rowMacs().front() == QStringLiteral("00:00:00:00:00:02"); }))
        << rowMacs().join(u',').toStdString();
    EXPECT_NE(findVisible(QStringLiteral("headingCheckBox")), nullptr);
    const QList<QQuickItem *> shown = rows();
    EXPECT_TRUE(shownItem(QStringLiteral("rowCheckBox"), shown[0])->isEnabled());
    // Each row after the first is dimmed: it has the fixed dim background and a disabled tick box,
    // and its name and status are at 0.6 opacity.
    for (int i = 1; i < shown.size(); ++i) {
        EXPECT_EQ(colourOf(shown[i]), QColor(QStringLiteral("#F5F5F5")));
        EXPECT_FALSE(shownItem(QStringLiteral("rowCheckBox"), shown[i])->isEnabled());
        EXPECT_DOUBLE_EQ(cellText(macOf(shown[i]), QStringLiteral("name"))->opacity(), 0.6);
        EXPECT_DOUBLE_EQ(shownItem(QStringLiteral("statusText"), shown[i])->opacity(), 0.6);
    }
    EXPECT_DOUBLE_EQ(cellText(macOf(shown[0]), QStringLiteral("name"))->opacity(), 1.0);
}

// Sorted by address descending first: a newly chosen heading starts ascending. "B" and "a" sort
// as lower-cased names do, not by their character codes.
TEST_F(DeviceTableTest, NameHeadingSortsAscendingThenDescendingThenAscendingWithHighlightedRowsAbove) {
    const qint64 school = storeSchool(QStringLiteral("North"));
    storeDevice(school, {QStringLiteral("00:00:00:00:00:01"), QStringLiteral("B"), QStringLiteral("KS-SIM"),
                         QStringLiteral("10.0.0.1")});
    storeDevice(school, {QStringLiteral("00:00:00:00:00:02"), QStringLiteral("a"), QStringLiteral("KS-SIM"),
                         QStringLiteral("10.0.0.2")});
    storeDevice(school, {QStringLiteral("00:00:00:00:00:03"), QStringLiteral("c"), QStringLiteral("KS-SIM"),
                         QStringLiteral("10.0.0.3")});
    storeDevice(school, {QStringLiteral("00:00:00:00:00:04"), QStringLiteral("a amp"), QStringLiteral("KS-AMP4"),
                         QStringLiteral("10.0.0.4")});
    loadDevices(4);
    chooseFirmware();
    // Waits until the chosen firmware has pushed the "KS-AMP4" row below the highlighted ones. It
    // stays last in every order that follows, because dimmed rows stay below highlighted ones.
    ASSERT_TRUE(waitFor([&] { return rowMacs().back() == QStringLiteral("00:00:00:00:00:04"); }));
    const QStringList byAddressDescending{"00:00:00:00:00:03", "00:00:00:00:00:02", "00:00:00:00:00:01",
                                          "00:00:00:00:00:04"};
    // Among the three "KS-SIM" rows, ascending order is "a" (02), "B" (01), "c" (03), and
    // descending reverses it. 04 ("a amp") stays last either way, although its name would
    // otherwise sort near the top.
    const QStringList ascending{"00:00:00:00:00:02", "00:00:00:00:00:01", "00:00:00:00:00:03", "00:00:00:00:00:04"};
    const QStringList descending{"00:00:00:00:00:03", "00:00:00:00:00:01", "00:00:00:00:00:02", "00:00:00:00:00:04"};
    click(heading(QStringLiteral("ip")));
    click(heading(QStringLiteral("ip")));
    ASSERT_TRUE(waitFor([&] { return rowMacs() == byAddressDescending; })) << rowMacs().join(u',').toStdString();
    // Three clicks on the name heading cycle through ascending, descending and ascending again,
    // and the arrow stays on that heading the whole time.
    for (const QStringList &expected : {ascending, descending, ascending}) {
        click(heading(QStringLiteral("name")));
        EXPECT_TRUE(waitFor([&] { return rowMacs() == expected; })) << rowMacs().join(u',').toStdString();
        EXPECT_TRUE(arrowOn(QStringLiteral("name")));
    }
}

// Sorted by name descending first: the address heading starts ascending all the same.
TEST_F(DeviceTableTest, AddressHeadingStartsAscendingSortsByNumberAndMovesRowsWithoutRebuildingThem) {
    const qint64 school = storeSchool(QStringLiteral("North"));
    storeDevice(school, {QStringLiteral("00:00:00:00:00:01"), QStringLiteral("ten"), QStringLiteral("KS-SIM"),
                         QStringLiteral("10.0.0.10")});
    storeDevice(school, {QStringLiteral("00:00:00:00:00:02"), QStringLiteral("nine"), QStringLiteral("KS-SIM"),
                         QStringLiteral("10.0.0.9")});
    loadDevices(2);
    // Held so the test can later show that sorting moves this row item rather than building a new
    // one.
    QQuickItem *nine = row(QStringLiteral("00:00:00:00:00:02"));
    // Ascending by name puts "nine" before "ten", so 02 leads, and the second click reverses the
    // order.
    click(heading(QStringLiteral("name")));
    ASSERT_TRUE(waitFor([&] { return rowMacs() == QStringList{"00:00:00:00:00:02", "00:00:00:00:00:01"}; }))
        << rowMacs().join(u',').toStdString();
    click(heading(QStringLiteral("name")));
    ASSERT_TRUE(waitFor([&] { return rowMacs() == QStringList{"00:00:00:00:00:01", "00:00:00:00:00:02"}; }))
        << rowMacs().join(u',').toStdString();
    click(heading(QStringLiteral("ip")));
    ASSERT_TRUE(waitFor([&] { return rowMacs() == QStringList{"00:00:00:00:00:02", "00:00:00:00:00:01"}; }))
        << rowMacs().join(u',').toStdString();
    // The pointer is the same after three re-sorts, so the row was moved and not rebuilt. Only the
    // current sort heading carries the arrow.
    EXPECT_EQ(row(QStringLiteral("00:00:00:00:00:02")), nine);
    EXPECT_TRUE(arrowOn(QStringLiteral("ip")));
    EXPECT_FALSE(arrowOn(QStringLiteral("name")));
}

TEST_F(DeviceTableTest, AStatusChangeUpdatesItsRowInPlace) {
    const qint64 school = storeSchool(QStringLiteral("North"));
    const auto device = storeDevice(school, {QStringLiteral("00:00:00:00:00:01"), QStringLiteral("one")});
    storeDevice(school, {QStringLiteral("00:00:00:00:00:02"), QStringLiteral("two")});
    loadDevices(2);
    // Both row items are captured before the change so the test can show afterwards that neither
    // was replaced.
    QQuickItem *shown = row(QStringLiteral("00:00:00:00:00:01"));
    QQuickItem *other = row(QStringLiteral("00:00:00:00:00:02"));
    // setDeviceStatus takes a list of devices. Only the first row's status text should turn to
    // "Online".
    deviceList().setDeviceStatus({device}, DeviceStatus::online);
    ASSERT_TRUE(waitFor([&] { return textOf(inRow(QStringLiteral("00:00:00:00:00:01"), QStringLiteral("statusText"))) ==
                                     QStringLiteral("Online"); }));
    EXPECT_EQ(row(QStringLiteral("00:00:00:00:00:01")), shown);
    EXPECT_EQ(row(QStringLiteral("00:00:00:00:00:02")), other);
}

TEST_F(DeviceTableTest, EachStatusShowsItsDotAndWord) {
    struct Case {
        DeviceStatus status;
        QString colour;
        QString word;
    };
    const std::vector<Case> cases{
        {DeviceStatus::offline, QStringLiteral("#448AFF"), QStringLiteral("Offline")},
        {DeviceStatus::online, QStringLiteral("#4CAF50"), QStringLiteral("Online")},
        {DeviceStatus::fail, QStringLiteral("#F44336"), QStringLiteral("Fail")},
        {DeviceStatus::configuration, QStringLiteral("#FFC107"), QStringLiteral("Configure")},
        {DeviceStatus::unknown, QStringLiteral("#9E9E9E"), QString()},
    };
    const qint64 school = storeSchool(QStringLiteral("North"));
    const auto device = storeDevice(school, {QStringLiteral("00:00:00:00:00:01"), QStringLiteral("one")});
    loadDevices(1);
    const QString mac = QStringLiteral("00:00:00:00:00:01");
    // Each status is applied in turn to the same device. The dot colour is waited for before the
    // word is read, and unknown shows a dot with an empty word.
    for (const Case &c : cases) {
        deviceList().setDeviceStatus({device}, c.status);
        EXPECT_TRUE(waitFor([&] { return colourOf(inRow(mac, QStringLiteral("statusDot"))) == QColor(c.colour); }))
            << c.colour.toStdString();
        EXPECT_EQ(textOf(inRow(mac, QStringLiteral("statusText"))), c.word);
    }
}

TEST_F(DeviceTableTest, MissingValuesShowDashes) {
    const qint64 school = storeSchool(QStringLiteral("North"));
    // A type the product map does not know, so nothing fills in a product or a device type.
    storeDevice(school, {QStringLiteral("00:00:00:00:00:01"), QStringLiteral("one"), QStringLiteral("KS-OTHER")});
    // This device is never stored and has no school, type or versions. update() hands it straight
    // to the list, so two rows are shown while the store holds one device.
    auto orphan = std::make_shared<tidewell::DeviceDB>();
    orphan->mac = QStringLiteral("00:00:00:00:00:02");
    orphan->name = QStringLiteral("no school");
    orphan->ip = QHostAddress(QStringLiteral("10.0.0.2"));
    // Loads only the stored device; the unstored one joins the list afterwards through update().
    loadDevices(1);
    deviceList().update({orphan});
    ASSERT_TRUE(waitFor([&] { return rows().size() == 2; }));
    // The extra columns are chosen after both rows exist. Waiting for the last heading lets the
    // cells exist before they are read.
    showFields({QStringLiteral("product"), QStringLiteral("hwId"), QStringLiteral("blVer")});
    ASSERT_TRUE(waitFor([&] { return heading(QStringLiteral("blVer")) != nullptr; }));
    // With no school, the school column shows "--". For the stored device the unknown type and the
    // unset bootloader version leave product, hwId and blVer at "--".
    EXPECT_EQ(cell(QStringLiteral("00:00:00:00:00:02"), QStringLiteral("schoolId")), QStringLiteral("--"));
    for (const QString &field : {QStringLiteral("product"), QStringLiteral("hwId"), QStringLiteral("blVer")}) {
        EXPECT_EQ(cell(QStringLiteral("00:00:00:00:00:01"), field), QStringLiteral("--")) << field.toStdString();
    }
}

TEST_F(DeviceTableTest, ConfigurationVersionsShowTheirNumberAndMarkDevelopmentBuildsRed) {
    struct Case {
        QString mac;
        std::optional<QString> cfgVer;
        QString type;
        QString text;
        bool red;
        double opacity;
    };
    // The expected texts match the stored digits read as hexadecimal: "0012" shows 18, and "8005"
    // shows 5 in red with the "development version" tip. A missing version and the non-numeric
    // "zz" both show "--". The "KS-AMP4" row is dimmed, so its red cell is at 0.5 opacity.
    const std::vector<Case> cases{
        {QStringLiteral("00:00:00:00:00:01"), QStringLiteral("8005"), QStringLiteral("KS-SIM"), "5", true, 1.0},
        {QStringLiteral("00:00:00:00:00:02"), QStringLiteral("0012"), QStringLiteral("KS-SIM"), "18", false, 1.0},
        {QStringLiteral("00:00:00:00:00:03"), std::nullopt, QStringLiteral("KS-SIM"), "--", false, 1.0},
        {QStringLiteral("00:00:00:00:00:04"), QStringLiteral("zz"), QStringLiteral("KS-SIM"), "--", false, 1.0},
        {QStringLiteral("00:00:00:00:00:05"), QStringLiteral("8005"), QStringLiteral("KS-AMP4"), "5", true, 0.5},
    };
    const qint64 school = storeSchool(QStringLiteral("North"));
    for (const Case &c : cases) {
        // The MAC doubles as the name. The version is set separately so that a nullopt can
        // override the Seed default "0001".
        Seed seed{c.mac, c.mac, c.type};
        seed.cfgVer = c.cfgVer;
        storeDevice(school, seed);
    }
    loadDevices(int(cases.size()));
    chooseFirmware();
    showFields({QStringLiteral("cfgVer")});
    ASSERT_TRUE(waitFor([&] { return heading(QStringLiteral("cfgVer")) != nullptr; }));
    // Once the "KS-AMP4" row sinks to the bottom, the firmware choice has taken effect and the
    // cells can be checked.
    ASSERT_TRUE(waitFor([&] { return rowMacs().back() == QStringLiteral("00:00:00:00:00:05"); }));
    for (const Case &c : cases) {
        const QQuickItem *shown = cellText(c.mac, QStringLiteral("cfgVer"));
        ASSERT_NE(shown, nullptr) << c.mac.toStdString();
        EXPECT_EQ(textOf(shown), c.text) << c.mac.toStdString();
        // Red means the fixed error colour, and every case that is not red must have an empty tip.
        EXPECT_EQ(colourOf(shown) == QColor(QStringLiteral("#F44336")), c.red) << c.mac.toStdString();
        EXPECT_DOUBLE_EQ(shown->opacity(), c.opacity) << c.mac.toStdString();
        EXPECT_EQ(shown->property("tip").toString(), c.red ? QStringLiteral("development version") : QString())
            << c.mac.toStdString();
    }
}

} // namespace

namespace {

// Only the rows in view, and a few around them, are built: a large school costs what a small
// one does, and scrolling brings the far rows.
TEST_F(DeviceTableTest, ALongListBuildsOnlyTheRowsNearTheViewAndScrollsToTheRest) {
    constexpr int kDevices = 300;
    const qint64 school = storeSchool(QStringLiteral("North"));
    std::vector<tidewell::DeviceDBPtr> devices;
    for (int i = 0; i < kDevices; ++i) {
        auto device = std::make_shared<tidewell::DeviceDB>();
        // The last two MAC bytes are the index in two-digit hexadecimal: 299 gives
        // "00:00:00:00:01:2b". Names are zero-padded to three digits so that text order matches
        // number order.
        device->mac = QStringLiteral("00:00:00:00:%1:%2").arg(i / 256, 2, 16, QChar(u'0')).arg(i % 256, 2, 16, QChar(u'0'));
        device->name = QStringLiteral("Device %1").arg(i, 3, 10, QChar(u'0'));
        device->type = QStringLiteral("KS-SIM");
        device->schoolRef = school;
        device->school.setTargetId(school);
        device->ip = QHostAddress(QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1));
        devices.push_back(device);
    }
    // All 300 devices are stored in one putMany, and the repository is read directly instead of
    // through loadDevices. loadDevices waits for the shown row count to equal the device count,
    // and 300 rows are never built.
    testing_support::runUntilDone(tidewell::objectbox()->deviceBox.putMany(devices));
    container_.read(tidewell::deviceRepositoryProvider)->initFromDB();
    ASSERT_TRUE(waitFor([&] { return headerText() == QStringLiteral("300 of 300 devices highlighted"); }))
        << headerText().toStdString();
    ASSERT_TRUE(waitFor([&] { return !rows().isEmpty(); }));
    EXPECT_LT(rows().size(), 100);

    // Sorting by name puts "Device 000" first. positionViewAtEnd then jumps to the far end, where
    // "Device 299" must appear while the built rows stay under 100.
    click(heading(QStringLiteral("name")));
    ASSERT_TRUE(waitFor([&] { return cell(rowMacs().front(), QStringLiteral("name")) == QStringLiteral("Device 000"); }));
    QMetaObject::invokeMethod(findObject(QStringLiteral("deviceTableWidget")), "positionViewAtEnd");
    EXPECT_TRUE(waitFor([&] { return !rowMacs().isEmpty() && cell(rowMacs().back(), QStringLiteral("name")) == QStringLiteral("Device 299"); }))
        << rowMacs().size();
    EXPECT_LT(rows().size(), 100);
}

} // namespace

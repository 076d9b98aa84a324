/*
 * Checks that a device table cell whose school row cannot be read shows an empty School ID, logs
 * that failure once, and leaves the window running. The fixture stores two schools and three
 * devices, then damages the stored name of one school in the store file before the devices are
 * loaded. Log lines from the presentation category are captured so the test can count how often
 * the cell failure was reported. The test first checks the cells as the rows first appear. It then
 * redraws every row by changing the device status and checks the cells and the log again.
 */
#include "device_table_screen_fixture.h"

#include "log_capture.h"
#include "store_damage.h"

namespace {

using tidewell::DeviceStatus;

// The first two MACs belong to devices of the damaged school and the third to the intact one, so
// two cells meet the same broken row.
const QString kBrokenSchoolMac = QStringLiteral("00:00:00:00:00:01");
const QString kBrokenSchoolOtherMac = QStringLiteral("00:00:00:00:00:02");
const QString kHealthyMac = QStringLiteral("00:00:00:00:00:03");
const QString kCellFailure = QStringLiteral("SEVERE Cannot show the device table's \"School ID\"");

class SchoolReadFailureTest : public DeviceTableScreenTest {
protected:
    // Path of the store's database file inside the open store's directory; the damage helper
    // writes straight into it.
    QString storeFile() const {
        return QDir(tidewell::objectbox()->store->directory()).filePath(tidewell::Store::kFileName);
    }

    // Counts captured lines containing the cell failure text, so repeated reports of the same
    // failure would raise the count above one.
    qsizetype cellFailuresLogged() const { return log_.lines.filter(kCellFailure).size(); }

    testing_support::LogCapture log_{QStringLiteral("presentation")};
};

// The store is open while its school row goes bad, so the read that the School ID cell makes when
// the rows are first shown is the first to meet it.
TEST_F(SchoolReadFailureTest, ACellWhoseSchoolCannotBeReadShowsEmptyOnceLoggedAndTheWindowGoesOn) {
    const qint64 broken = storeSchool(QStringLiteral("North"));
    const qint64 healthy = storeSchool(QStringLiteral("South"));
    storeDevice(broken, {kBrokenSchoolMac, QStringLiteral("hall")});
    storeDevice(broken, {kBrokenSchoolOtherMac, QStringLiteral("gym")});
    storeDevice(healthy, {kHealthyMac, QStringLiteral("library")});
    // The damage goes in after the rows are stored but before they are loaded, so the first
    // failing read happens while the table draws its cells.
    ASSERT_NO_FATAL_FAILURE(testing_support::store_damage::writeInvalidText(storeFile(), "SchoolDB", "name", broken));

    loadDevices(3);

    struct Row {
        QString mac;
        QString name;
        QString school;
    };
    const Row shown[] = {
        {kBrokenSchoolMac, QStringLiteral("hall"), QString()},
        {kBrokenSchoolOtherMac, QStringLiteral("gym"), QString()},
        {kHealthyMac, QStringLiteral("library"), QStringLiteral("South")},
    };
    // Waiting for the name cell first makes sure the row is drawn before its School ID is
    // compared; an empty QString is expected for both devices of the damaged school.
    for (const Row &row : shown) {
        SCOPED_TRACE(row.mac.toStdString());
        EXPECT_TRUE(waitFor([&] { return cell(row.mac, QStringLiteral("name")) == row.name; }));
        EXPECT_EQ(cell(row.mac, QStringLiteral("schoolId")), row.school);
    }
    // One line for two failing cells: the second device of the same school must not log again.
    EXPECT_EQ(cellFailuresLogged(), 1) << log_.lines.join(u'\n').toStdString();

    // Redrawn rows read the school again and fail again, but add nothing to the log.
    deviceList().setDeviceStatus(deviceList().state().toVector(), DeviceStatus::offline);
    // Each row shows Offline only after it has been redrawn, so the school cells below have been
    // read a second time.
    for (const Row &row : shown) {
        EXPECT_TRUE(
            waitFor([&] { return textOf(inRow(row.mac, QStringLiteral("statusText"))) == QStringLiteral("Offline"); }));
    }
    EXPECT_EQ(cell(kBrokenSchoolMac, QStringLiteral("schoolId")), QString());
    EXPECT_EQ(cellFailuresLogged(), 1) << log_.lines.join(u'\n').toStdString();
    EXPECT_TRUE(window_->isVisible());
    // All three rows still count, the two with unreadable schools included.
    EXPECT_EQ(headerText(), QStringLiteral("3 of 3 devices highlighted"));
}

} // namespace

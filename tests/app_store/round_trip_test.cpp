/*
 * Round-trips device, school and configuration file records through the store and compares what
 * comes back with what was put. The device test runs several cases for cfgVer and blVer, including
 * absent versus empty text, and checks that fields the store does not keep come back at their
 * defaults. The other tests check that school ranges survive at the 32-bit maximum, that file
 * bytes and header survive and the date is kept to the millisecond, that a record without a file
 * is refused, and that an unknown id gives nothing.
 */
#include "store_fixture.h"

#include <QDateTime>

namespace {

using store_test::StoreFixture;
using tidewell::ConfigFileDB;
using tidewell::DeviceDB;
using tidewell::SchoolDB;

using RoundTrip = StoreFixture;

// Sets the fields the store keeps and also some it does not keep, so the test can tell the two
// apart.
std::shared_ptr<DeviceDB> sampleDevice() {
    auto device = std::make_shared<DeviceDB>();
    device->ip = QHostAddress(QStringLiteral("192.168.1.20"));
    device->mac = QStringLiteral("00:1a:2b:3c:4d:5e");
    device->name = QStringLiteral("Salle polyvalente – ampli");
    device->type = QStringLiteral("KS-200");
    device->fwVer = QStringLiteral("2.1.0");
    device->caclVer = QStringLiteral("7");
    device->schoolRef = 4;
    device->school.setTargetId(4);
    device->status = tidewell::DeviceStatus::online;
    device->displayName = QStringLiteral("Amplifier");
    device->hwdevtype = QStringLiteral("021b");
    device->renameApi = QStringLiteral("/cfg/name");
    return device;
}

TEST_F(RoundTrip, DeviceKeepsItsStoredFieldsAndAbsentTextsStayAbsent) {
    struct Case {
        std::optional<QString> cfgVer;
        std::optional<QString> blVer;
    };
    // Absent and empty text are separate cases and each must come back as it went in; "0012"
    // checks that a leading zero survives as text.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {QString(), QString()},
        {QStringLiteral("8012"), QStringLiteral("1.4")},
        {QStringLiteral("0012"), std::nullopt},
    };
    for (const Case &c : cases) {
        // A new record each time gets its own id, so the cases do not overwrite one another in the
        // shared store.
        auto device = sampleDevice();
        device->cfgVer = c.cfgVer;
        device->blVer = c.blVer;
        const qint64 id = await(objectBox->deviceBox.put(device));

        const auto read = await(objectBox->deviceBox.get(id));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->id, id);
        EXPECT_EQ(read->ip, device->ip);
        EXPECT_EQ(read->dbIp(), 3232235796);
        EXPECT_EQ(read->mac, device->mac);
        EXPECT_EQ(read->name, device->name);
        EXPECT_EQ(read->type, device->type);
        EXPECT_EQ(read->fwVer, device->fwVer);
        EXPECT_EQ(read->caclVer, device->caclVer);
        EXPECT_EQ(read->cfgVer, c.cfgVer);
        EXPECT_EQ(read->blVer, c.blVer);
        EXPECT_EQ(read->schoolRef, 4);
        EXPECT_EQ(read->school.targetId(), 4);
        // What the store never sees comes back as in a new record.
        EXPECT_EQ(read->status, tidewell::DeviceStatus::unknown);
        EXPECT_EQ(read->displayName, std::nullopt);
        EXPECT_EQ(read->hwdevtype, std::nullopt);
        EXPECT_EQ(read->renameApi, std::nullopt);
    }
}

TEST_F(RoundTrip, SchoolKeepsItsFields) {
    auto school = std::make_shared<SchoolDB>();
    school->name = QStringLiteral("École Sainte-Anne");
    school->startIP = 3232235777;
    // 4294967295 is the largest unsigned 32-bit value, so it must be stored without wrapping and
    // read back as 255.255.255.255.
    school->endIP = 4294967295;
    school->isSelected = true;
    school->devicesVisibleInList = false;
    const qint64 id = await(objectBox->schoolBox.put(school));

    const auto read = await(objectBox->schoolBox.get(id));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->schoolId, id);
    EXPECT_EQ(read->name, school->name);
    EXPECT_EQ(read->startIP, school->startIP);
    EXPECT_EQ(read->endIP, school->endIP);
    EXPECT_EQ(read->endAddress(), QHostAddress(QStringLiteral("255.255.255.255")));
    EXPECT_TRUE(read->isSelected);
    EXPECT_FALSE(read->devicesVisibleInList);
}

TEST_F(RoundTrip, ConfigurationFileKeepsEveryByteAndItsDateToTheMillisecond) {
    QByteArray bytes;
    for (int i = 0; i < 300; ++i) {
        // 300 bytes count down from 255 and wrap at 256, so every byte value appears and an error
        // in byte order or sign would show.
        bytes.append(char(255 - i % 256));
    }
    // Revision, flags and hardware id, each 128 or more.
    bytes[8] = char(0x9a);
    bytes[9] = char(0x80);
    bytes[10] = char(0x1b);
    bytes[11] = char(0x82);
    const ks::ConfigFile file(bytes);
    auto record = ConfigFileDB::fromFile(file);
    record->mac = QStringLiteral("00:1a:2b:3c:4d:5e");
    const QDateTime noon(QDate(2026, 3, 5), QTime(12, 0, 0, 123));
    // The extra 456 microseconds lie below the store's precision, so the check below expects them
    // to be dropped.
    record->date = std::chrono::system_clock::time_point(std::chrono::milliseconds(noon.toMSecsSinceEpoch()) +
                                                         std::chrono::microseconds(456));
    const qint64 id = await(objectBox->configFileBox.put(record));

    const auto read = await(objectBox->configFileBox.get(id));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->mac, record->mac);
    EXPECT_EQ(read->dbFile(), bytes);
    EXPECT_EQ(read->file->info(), file.info());
    // The expected devTypeId "821b" is bytes 11 and 10 as hex, so both bytes keep their high bit
    // through the store.
    EXPECT_EQ(read->file->info().devTypeId(), QStringLiteral("821b"));
    EXPECT_EQ(read->file->info().revision().value, 0x9a);
    EXPECT_TRUE(read->file->info().revision().isDev);
    // Only whole milliseconds come back, so the date read back equals the noon value with the
    // microseconds cut off.
    EXPECT_EQ(read->date.time_since_epoch(), std::chrono::milliseconds(noon.toMSecsSinceEpoch()));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(
                  std::chrono::duration_cast<std::chrono::milliseconds>(read->date.time_since_epoch()).count()),
              noon);
}

TEST_F(RoundTrip, RecordWithoutFileIsNeverStored) {
    auto empty = std::make_shared<ConfigFileDB>();
    // put throws StateError before writing anything, so the box stays empty and the record gets no
    // id.
    EXPECT_THROW(await(objectBox->configFileBox.put(empty)), ks::StateError);
    EXPECT_TRUE(await(objectBox->configFileBox.getAll()).empty());
    EXPECT_EQ(empty->id, 0);
}

// A missing id is not an error: get gives a null pointer.
TEST_F(RoundTrip, GetOfAnIdWithNothingGivesNone) { EXPECT_EQ(await(objectBox->schoolBox.get(42)), nullptr); }

} // namespace

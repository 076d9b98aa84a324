/*
 * Checks the plain record types without a store: DeviceDB defaults, copying from a scanned device,
 * the numeric IP form, equality and hashing, and which fields matches compares. It also checks the
 * text form of DeviceStatus, SchoolDB defaults and address conversion, and how ConfigFileDB holds
 * its file bytes and refuses bad ones.
 */
#include "ks_tidewell_app/src/features/database/domain/config_file_db.h"
#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/features/database/domain/school_db.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QSet>

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

using tidewell::DeviceDB;
using tidewell::DeviceStatus;

// A concrete KSDevice that the scan-copy test can create and fill in directly.
class ScannedDevice : public ks::KSDevice {
public:
    QString toString() const override { return QStringLiteral("scanned"); }
};

// Builds a record by value with only the two fields that equality depends on, as the equality test
// shows.
DeviceDB device(const QString &mac, qint64 schoolRef) {
    DeviceDB record;
    record.mac = mac;
    record.schoolRef = schoolRef;
    return record;
}

TEST(DeviceDB, NewRecordStartsUnknownWithoutSchool) {
    const DeviceDB record;
    EXPECT_EQ(record.status, DeviceStatus::unknown);
    EXPECT_EQ(record.ip, QHostAddress(QStringLiteral("0.0.0.0")));
    EXPECT_EQ(record.id, 0);
    // A schoolRef of -1 marks a record with no school, which is separate from the school relation
    // and its target id of 0.
    EXPECT_EQ(record.schoolRef, -1);
    EXPECT_EQ(record.cfgVer, std::nullopt);
    EXPECT_EQ(record.school.targetId(), 0);
    EXPECT_EQ(record.school.target(), nullptr);
}

TEST(DeviceDB, FromKSDeviceCopiesTheScannedFields) {
    ScannedDevice scanned;
    scanned.ip = QHostAddress(QStringLiteral("10.0.0.7"));
    scanned.mac = QStringLiteral("00:1a:2b:3c:4d:5e");
    scanned.type = QStringLiteral("KS-200");
    scanned.fwVer = QStringLiteral("2.1");
    scanned.caclVer = QStringLiteral("7");
    scanned.name = QStringLiteral("Hall");
    scanned.cfgVer = QStringLiteral("8012");
    scanned.hwdevtype = QStringLiteral("021b");
    scanned.blVer = QStringLiteral("1.4");

    const auto record = DeviceDB::fromKSDevice(scanned);
    EXPECT_EQ(record->ip, scanned.ip);
    EXPECT_EQ(record->mac, scanned.mac);
    EXPECT_EQ(record->type, scanned.type);
    EXPECT_EQ(record->fwVer, scanned.fwVer);
    EXPECT_EQ(record->caclVer, scanned.caclVer);
    EXPECT_EQ(record->name, scanned.name);
    EXPECT_EQ(record->cfgVer, scanned.cfgVer);
    EXPECT_EQ(record->hwdevtype, scanned.hwdevtype);
    EXPECT_EQ(record->blVer, scanned.blVer);
    // Fields a scan does not supply keep their defaults, so a converted device has no id, no
    // school and unknown status.
    EXPECT_EQ(record->id, 0);
    EXPECT_EQ(record->schoolRef, -1);
    EXPECT_EQ(record->status, DeviceStatus::unknown);
    EXPECT_EQ(record->displayName, std::nullopt);
    EXPECT_EQ(record->renameApi, std::nullopt);
}

TEST(DeviceDB, DbIpIsTheAddressAsANumberFirstOctetHighest) {
    DeviceDB record;
    record.ip = QHostAddress(QStringLiteral("192.168.1.20"));
    EXPECT_EQ(record.dbIp(), 3232235796);
    record.setDbIp(0xFFFFFFFF);
    EXPECT_EQ(record.ip, QHostAddress(QStringLiteral("255.255.255.255")));
    record.ip = QHostAddress(QStringLiteral("::1"));
    // Only IPv4 addresses have a numeric form; an IPv6 address throws ArgumentError instead of
    // giving a number.
    EXPECT_THROW(record.dbIp(), ks::ArgumentError);
}

TEST(DeviceDB, EqualWhenMacAndSchoolAreEqual) {
    DeviceDB a = device(QStringLiteral("00:1a:2b:3c:4d:5e"), 1);
    DeviceDB b = device(QStringLiteral("00:1a:2b:3c:4d:5e"), 1);
    b.ip = QHostAddress(QStringLiteral("10.0.0.9"));
    b.status = DeviceStatus::fail;
    // IP and status differ here, so equality uses only the MAC and schoolRef, and qHash follows
    // the same fields.
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, device(QStringLiteral("00:1a:2b:3c:4d:5e"), 2));
    EXPECT_NE(a, device(QStringLiteral("00:1a:2b:3c:4d:5f"), 1));

    const std::unordered_set<DeviceDB> set{a, b, device(QStringLiteral("00:1a:2b:3c:4d:5e"), 2)};
    // a and b count as one element, so the set keeps two records: one for school 1 and one for
    // school 2.
    EXPECT_EQ(set.size(), 2u);
}

TEST(DeviceDB, MatchesComparesWhatAScanCanChange) {
    const auto base = [] {
        DeviceDB record = device(QStringLiteral("00:1a:2b:3c:4d:5e"), 3);
        record.ip = QHostAddress(QStringLiteral("10.0.0.1"));
        record.name = QStringLiteral("Hall");
        record.type = QStringLiteral("KS-200");
        record.fwVer = QStringLiteral("2.1");
        record.cfgVer = QStringLiteral("8012");
        record.caclVer = QStringLiteral("7");
        record.blVer = QStringLiteral("1.4");
        return record;
    };
    struct Case {
        const char *change;
        void (*apply)(DeviceDB &);
        bool matches;
    };
    // A case with matches true changes a field that matches ignores; a false case changes a field
    // it compares, so schoolRef counts but the school relation does not.
    const Case cases[] = {
        {"mac", [](DeviceDB &r) { r.mac = QStringLiteral("ff:ff:ff:ff:ff:ff"); }, true},
        {"status", [](DeviceDB &r) { r.status = DeviceStatus::online; }, true},
        {"id", [](DeviceDB &r) { r.id = 99; }, true},
        {"displayName", [](DeviceDB &r) { r.displayName = QStringLiteral("Amp"); }, true},
        {"school relation", [](DeviceDB &r) { r.school.setTargetId(8); }, true},
        {"cfgVer", [](DeviceDB &r) { r.cfgVer = std::nullopt; }, false},
        {"ip", [](DeviceDB &r) { r.ip = QHostAddress(QStringLiteral("10.0.0.2")); }, false},
        {"name", [](DeviceDB &r) { r.name = QStringLiteral("Gym"); }, false},
        {"type", [](DeviceDB &r) { r.type = QStringLiteral("KS-300"); }, false},
        {"fwVer", [](DeviceDB &r) { r.fwVer = QStringLiteral("2.2"); }, false},
        {"caclVer", [](DeviceDB &r) { r.caclVer = QStringLiteral("8"); }, false},
        {"blVer", [](DeviceDB &r) { r.blVer = QStringLiteral("1.5"); }, false},
        {"schoolRef", [](DeviceDB &r) { r.schoolRef = 4; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        // A fresh base is built for each side, so no case's change reaches the other side or any
        // later case.
        DeviceDB changed = base();
        c.apply(changed);
        EXPECT_EQ(base().matches(changed), c.matches);
    }
}

TEST(DeviceStatus, TextFormNamesTheEnumeration) {
    EXPECT_EQ(tidewell::toString(DeviceStatus::online), QStringLiteral("DeviceStatus.online"));
    EXPECT_EQ(tidewell::toString(DeviceStatus::configuration), QStringLiteral("DeviceStatus.configuration"));
}

TEST(SchoolDB, NewRecordAndAddresses) {
    tidewell::SchoolDB school;
    EXPECT_EQ(school.schoolId, 0);
    EXPECT_FALSE(school.isSelected);
    EXPECT_TRUE(school.devicesVisibleInList);
    EXPECT_TRUE(school.devices.objects().empty());
    school.startIP = 3232235777;
    school.endIP = 3232236030;
    EXPECT_EQ(school.startAddress(), QHostAddress(QStringLiteral("192.168.1.1")));
    EXPECT_EQ(school.endAddress(), QHostAddress(QStringLiteral("192.168.1.254")));
}

TEST(ConfigFileDB, FromFileKeepsTheFileAndItsHeader) {
    QByteArray bytes(16, '\0');
    bytes[8] = char(0x02);
    bytes[9] = char(0x1b);
    bytes[10] = char(0x80);
    bytes[11] = char(0x12);
    const ks::ConfigFile file(bytes);
    // The time is read before the call, so the record's date must come from the clock during or
    // after fromFile.
    const auto before = std::chrono::system_clock::now();
    const auto record = tidewell::ConfigFileDB::fromFile(file);
    EXPECT_EQ(record->id, 0);
    EXPECT_EQ(record->mac, QString());
    EXPECT_GE(record->date, before);
    // dbFile gives back the same bytes that were passed in, and the parsed header info matches
    // that of the original file.
    EXPECT_EQ(record->dbFile(), bytes);
    EXPECT_EQ(record->file->info(), file.info());
}

TEST(ConfigFileDB, ABadFileLeavesTheEarlierOneAndNoFileCannotBeWritten) {
    tidewell::ConfigFileDB record;
    // A record with no file has no bytes to give, so it throws StateError instead of returning an
    // empty array.
    EXPECT_THROW(record.dbFile(), ks::StateError);
    const QByteArray bytes(12, 'x');
    record.setDbFile(bytes);
    // 12 bytes are accepted and 11 refused with RangeError, and the refusal leaves the earlier
    // bytes in place.
    EXPECT_THROW(record.setDbFile(QByteArray(11, 'x')), ks::RangeError);
    EXPECT_EQ(record.dbFile(), bytes);
}

} // namespace

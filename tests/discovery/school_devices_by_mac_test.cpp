/*
 * Checks SchoolDevicesByMac::firstEndingWith against six devices whose ids run from 1 to 6 in list
 * order.
 */
#include "ks_tidewell_app/src/features/discovery/data/school_devices_by_mac.h"

#include <gtest/gtest.h>

namespace {

using tidewell::DeviceDB;
using tidewell::DeviceDBPtr;

// Answers as the store's "MAC ends with" query does: exact, case-sensitive, lowest id first,
// for the eleven-character suffixes a sweep asks with and for any other length.
TEST(SchoolDevicesByMacTest, FindsTheLowestIdWhoseMacEndsWithTheSuffix) {
    const QStringList macs{QStringLiteral("ff:ee:2b:3c:4d:5e"), QStringLiteral("00:1a:2b:3c:4d:5e"),
                           QStringLiteral("2b:3c:4d:5e"),       QStringLiteral("00:1A:2B:3C:4D:5E"),
                           QStringLiteral("00:1a:2b:3c:4d:5f"), QStringLiteral("4d:5f")};
    std::vector<DeviceDBPtr> devices;
    for (const QString &mac : macs) {
        auto device = std::make_shared<DeviceDB>();
        device->id = qint64(devices.size()) + 1;
        device->mac = mac;
        devices.push_back(device);
    }
    const tidewell::SchoolDevicesByMac byMac(devices);
    struct Case {
        QString suffix;
        qint64 id;
    };
    // The lowercase suffix ends ids 1, 2 and 3, and the lowest, 1, wins. Its uppercase form ends
    // only id 4. "4d:5f" ends ids 5 and 6, giving 5. A suffix no MAC ends with gives 0, and the
    // empty suffix ends every MAC, giving 1.
    const Case cases[] = {
        {QStringLiteral("2b:3c:4d:5e"), 1},
        {QStringLiteral("2B:3C:4D:5E"), 4},
        {QStringLiteral("2b:3c:4d:5f"), 5},
        {QStringLiteral("2b:3c:4d:60"), 0},
        {QStringLiteral("4d:5f"), 5},
        {QStringLiteral("1a:2b:3c:4d:5e"), 2},
        {QString(), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.suffix.toStdString());
        const DeviceDBPtr found = byMac.firstEndingWith(c.suffix);
        // A null result counts as id 0, so "not found" can be listed as a case.
        EXPECT_EQ(found ? found->id : 0, c.id);
    }
}

} // namespace

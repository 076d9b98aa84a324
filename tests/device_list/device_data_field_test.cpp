#include "ks_tidewell_app/src/features/database/domain/school_db.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_data_field.h"

#include "device_records.h"

#include <gtest/gtest.h>

namespace {

using tidewell::DeviceDataField;

TEST(DeviceDataField, TextsOfADeviceStandInForWhatItLacks) {
    const auto device = listedDevice(QStringLiteral("00:1a:2b:3c:4d:5e"), 3, QStringLiteral("192.168.1.20"));
    device->name = QStringLiteral("Hall");
    device->type = QStringLiteral("KS-AMP4");
    struct Case {
        DeviceDataField field;
        std::function<void(tidewell::DeviceDB &)> change;
        const char *text;
    };
    const Case cases[] = {
        {DeviceDataField::schoolId, {}, "--"},
        {DeviceDataField::name, {}, "Hall"},
        {DeviceDataField::ip, {}, "192.168.1.20"},
        {DeviceDataField::mac, {}, "00:1a:2b:3c:4d:5e"},
        {DeviceDataField::product, {}, "--"},
        {DeviceDataField::product, [](auto &d) { d.displayName = QStringLiteral("Amplifier 4"); }, "Amplifier 4"},
        {DeviceDataField::type, {}, "KS-AMP4"},
        {DeviceDataField::cfgVer, {}, "--"},
        {DeviceDataField::cfgVer, [](auto &d) { d.cfgVer = QStringLiteral("001a"); }, "26"},
        // The development bit stays in the number.
        {DeviceDataField::cfgVer, [](auto &d) { d.cfgVer = QStringLiteral("801a"); }, "32794"},
        {DeviceDataField::cfgVer, [](auto &d) { d.cfgVer = QStringLiteral("0x1a"); }, "--"},
        {DeviceDataField::cfgVer, [](auto &d) { d.cfgVer = QString(); }, "--"},
        {DeviceDataField::hwId, {}, "--"},
        {DeviceDataField::hwId, [](auto &d) { d.hwdevtype = QStringLiteral("021b"); }, "021b"},
        {DeviceDataField::blVer, {}, "--"},
        {DeviceDataField::blVer, [](auto &d) { d.blVer = QStringLiteral("2.1"); }, "2.1"},
    };
    for (const Case &c : cases) {
        tidewell::DeviceDB copy = *device;
        if (c.change) {
            c.change(copy);
        }
        EXPECT_EQ(tidewell::valueToString(c.field, copy), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST(DeviceDataField, TheSchoolColumnShowsTheSchoolsName) {
    const auto device = listedDevice(QStringLiteral("00:1a:2b:3c:4d:5e"), 3);
    auto school = std::make_shared<tidewell::SchoolDB>();
    school->schoolId = 3;
    school->name = QStringLiteral("North");
    device->school.setTarget(school);
    EXPECT_EQ(tidewell::valueToString(DeviceDataField::schoolId, *device), QStringLiteral("North"));
}

} // namespace

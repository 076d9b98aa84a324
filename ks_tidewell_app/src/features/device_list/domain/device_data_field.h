#pragma once

#include "ks_firmware_loader/src/text/enum_table.h"

#include <QString>

namespace tidewell {

class DeviceDB;

// The data a listed device can show in a column, in the table's order. The value's name is
// also its name in the "displayColumns" setting.
enum class DeviceDataField {
    schoolId,
    name,
    ip,
    mac,
    product,
    type,
    fwVer,
    cfgVer,
    caclVer,
    hwId,
    blVer,
};

// The column title and whether the column is always shown.
struct DeviceDataFieldColumn {
    const char *label = "";
    bool fixed = false;
};

// "DeviceDataField.<name>".
QString toString(DeviceDataField field);
// The column title.
QString label(DeviceDataField field);
// Whether the column is always shown.
bool fixed(DeviceDataField field);
// The field's position in the table, from 0.
int position(DeviceDataField field);
// The field's text for one device, as the table and the CSV export show it; "--" stands for
// what the device lacks. The School ID reads the device's school from the store on first use, so
// it throws when that read fails.
QString valueToString(DeviceDataField field, const DeviceDB &device);

} // namespace tidewell

template <>
struct ks::EnumTable<tidewell::DeviceDataField> {
    using Field = tidewell::DeviceDataField;
    using Entry = EnumEntry<Field, tidewell::DeviceDataFieldColumn>;
    static constexpr const char *type = "DeviceDataField";
    static constexpr std::array<Entry, 11> entries{{
        {Field::schoolId, "schoolId", {"School ID", true}},
        {Field::name, "name", {"Device name", true}},
        {Field::ip, "ip", {"IP Address", true}},
        {Field::mac, "mac", {"MAC address", false}},
        {Field::product, "product", {"Product", false}},
        {Field::type, "type", {"Model", false}},
        {Field::fwVer, "fwVer", {"Firmware Version", false}},
        {Field::cfgVer, "cfgVer", {"Config Version", false}},
        {Field::caclVer, "caclVer", {"CACL Version", false}},
        {Field::hwId, "hwId", {"Device Type", false}},
        {Field::blVer, "blVer", {"Bootloader Version", false}},
    }};
};

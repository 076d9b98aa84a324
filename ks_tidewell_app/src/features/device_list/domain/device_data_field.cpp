/*
 * Gives each DeviceDataField its text, label, fixed flag and position from the enum table. It also
 * renders a device's value for a field as table text, showing "--" for a missing optional, a
 * missing school or an unreadable configuration version.
 */
#include "ks_tidewell_app/src/features/device_list/domain/device_data_field.h"

#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/features/database/domain/school_db.h"

#include <algorithm>

namespace tidewell {

namespace {

const QString kNone = QStringLiteral("--");

QString orNone(const std::optional<QString> &text) { return text.value_or(kNone); }

// Accepts ASCII hex digits only.
bool isHexDigit(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// A hexadecimal number (with an optional sign) written in decimal.
QString hexAsDecimal(const std::optional<QString> &hex) {
    if (!hex) {
        return kNone;
    }
    // Drops one leading sign before the digit check. For example, "-1A" gives "-26" and "+ff"
    // gives "255".
    const QStringView digits = QStringView(*hex).mid(hex->startsWith(u'-') || hex->startsWith(u'+') ? 1 : 0);
    // Rejects anything but hex digits after the sign. For example, "", "-" and "0x1A" each show
    // "--".
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isHexDigit)) {
        return kNone;
    }
    bool parsed = false;
    const qlonglong value = hex->toLongLong(&parsed, 16);
    // A value too large for qlonglong makes parsing fail, so it also shows "--".
    return parsed ? QString::number(value) : kNone;
}

QString schoolName(const DeviceDB &device) {
    const std::shared_ptr<SchoolDB> school = device.school.target();
    // The relation may have no target, so a device without a loaded school shows "--".
    return school ? school->name : kNone;
}

} // namespace

QString toString(DeviceDataField field) { return ks::enumText(field); }

QString label(DeviceDataField field) { return QString::fromUtf8(ks::enumEntry(field).extra.label); }

bool fixed(DeviceDataField field) { return ks::enumEntry(field).extra.fixed; }

// The enum value itself is the position, so the declaration order of the fields is the table
// order.
int position(DeviceDataField field) { return static_cast<int>(field); }

QString valueToString(DeviceDataField field, const DeviceDB &device) {
    switch (field) {
    case DeviceDataField::schoolId: return schoolName(device);
    case DeviceDataField::name: return device.name;
    case DeviceDataField::ip: return device.ip.toString();
    case DeviceDataField::mac: return device.mac;
    case DeviceDataField::product: return orNone(device.displayName);
    case DeviceDataField::type: return device.type;
    case DeviceDataField::fwVer: return device.fwVer;
    case DeviceDataField::cfgVer: return hexAsDecimal(device.cfgVer);
    case DeviceDataField::caclVer: return device.caclVer;
    case DeviceDataField::hwId: return orNone(device.hwdevtype);
    case DeviceDataField::blVer: return orNone(device.blVer);
    }
    // Reached only for a value outside the named cases.
    return kNone;
}

} // namespace tidewell

/*
 * Formats the archive's device type id as hexadecimal for the verify dialog's text.
 */
#include "ks_tidewell_app/src/features/firmware_update/domain/firmware_data.h"

namespace tidewell {

namespace {

constexpr int kHexBase = 16;
constexpr int kTypeDigits = 4;

} // namespace

QString FirmwareData::deviceTypeText() const {
    // Example: id 418 becomes "1a2", which is padded to "01a2"; an id longer than four digits is
    // kept whole.
    return QString::number(info.devTypeId, kHexBase).rightJustified(kTypeDigits, u'0');
}

QString FirmwareData::toString() const {
    return QStringLiteral("Filename:\n ") + filename + QStringLiteral(" \n\nDevice hw id:\n0x") + deviceTypeText() +
           u'\n';
}

} // namespace tidewell

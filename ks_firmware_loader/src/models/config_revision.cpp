/*
 * Value 0x12 with isDev gives "8012". Values above 0xFFF carry no flag digit.
 */
#include "ks_firmware_loader/src/models/config_revision.h"

namespace ks {

QString ConfigRevision::toString() const {
    constexpr int hexBase = 16;
    const QString digits = QString::number(value, hexBase).rightJustified(3, u'0');
    return digits.rightJustified(4, isDev ? u'8' : u'0');
}

} // namespace ks

/*
 * Prints the id as unpadded lower-case hex, with the index's entry count.
 */
#include "ks_firmware_loader/src/models/cua_info.h"

namespace ks {

QString CuaInfo::toString() const {
    return QStringLiteral("CuaInfo: DevTypeID=%1, %2 files")
        .arg(QString::number(devTypeId, 16), QString::number(index.size()));
}

} // namespace ks

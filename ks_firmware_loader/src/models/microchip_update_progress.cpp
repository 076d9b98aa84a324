#include "ks_firmware_loader/src/models/microchip_update_progress.h"

namespace ks {

QString MicrochipUpdateProgress::toString() const {
    return QStringLiteral("Target %1, File %2 of %3: %4")
        .arg(target(), QString::number(fileIndex_), QString::number(fileCount_), percentText());
}

} // namespace ks

/*
 * Writes a transfer's percentage with two decimals, so 12.5 becomes "12.50%", and builds the
 * generic progress line around it.
 */
#include "ks_firmware_loader/src/models/update_progress.h"

namespace ks {

QString UpdateProgress::percentText() const { return QString::number(percent_, 'f', 2) + u'%'; }

QString UpdateProgress::toString() const {
    return QStringLiteral("Target %1, progress: %2").arg(target(), percentText());
}

} // namespace ks

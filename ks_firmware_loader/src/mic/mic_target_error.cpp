/*
 * Prefixes a serial link failure's message with its class name.
 */
#include "ks_firmware_loader/src/mic/mic_target_error.h"

namespace ks {

QString MicTargetError::toString() const { return QStringLiteral("MicTargetError: ") + message(); }

} // namespace ks

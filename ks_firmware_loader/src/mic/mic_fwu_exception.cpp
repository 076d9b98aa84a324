/*
 * Gives the reply-time-out failure its plain message as its text.
 */
#include "ks_firmware_loader/src/mic/mic_fwu_exception.h"

namespace ks {

QString MicFWUException::toString() const { return message(); }

} // namespace ks

/*
 * Gives the text form of a failed console command as its bare message.
 */
#include "ks_firmware_loader/src/mic/mic_ctrl_exception.h"

namespace ks {

QString MicCtrlException::toString() const { return message(); }

} // namespace ks

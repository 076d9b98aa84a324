/*
 * Formats as "SerialPortError: <message> (error <code>)", with the code in decimal.
 */
#include "ks_firmware_loader/src/mic/serial_port_error.h"

namespace ks {

SerialPortError::SerialPortError(QString message, int errorCode)
    : Exception(std::move(message)), errorCode_(errorCode) {}

QString SerialPortError::toString() const {
    return QStringLiteral("SerialPortError: %1 (error %2)").arg(message()).arg(errorCode_);
}

} // namespace ks

#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"

namespace ks {

// A failure reported by the serial library: its last error message and code.
class SerialPortError : public Exception {
public:
    SerialPortError(QString message, int errorCode);

    int errorCode() const { return errorCode_; }
    QString toString() const override;

private:
    int errorCode_;
};

} // namespace ks

#pragma once

#include "ks_firmware_loader/src/mic/serial_library.h"

#include <QStringList>

namespace tidewell {

// The names of the computer's serial ports, in the serial library's order.
class SerialPortNames {
public:
    // Lists them at once; safe on a worker thread once the library is loaded. Throws the
    // library's error when it cannot list.
    static QStringList list(const ks::SerialLibrary &library);
};

} // namespace tidewell

/*
 * Lists the serial port names anew on each call, and turns any failure into an empty list with a
 * warning.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/serial_port_list.h"

#include "ks_tidewell_app/src/features/mic_update/data/serial_port_names.h"
#include "ks_tidewell_app/src/utils/loggers.h"

#include "ks_firmware_loader/src/async/error_text.h"

namespace tidewell {

QStringList SerialPortList::list() const {
    // The catch-all takes every exception type the serial library may throw, so the caller only
    // ever gets a list, possibly empty.
    try {
        return SerialPortNames::list(ks::SerialLibrary::instance());
    } catch (...) {
        presentationLogger().warning(QStringLiteral("SerialSelectionWidget: cannot list the ports: ") +
                                     ks::errorText(std::current_exception()));
        return {};
    }
}

} // namespace tidewell

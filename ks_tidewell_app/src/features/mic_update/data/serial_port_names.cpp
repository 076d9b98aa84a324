/*
 * Asks the serial library for its port list and copies each port's name, in list order, up to the
 * null entry that ends the list.
 */
#include "ks_tidewell_app/src/features/mic_update/data/serial_port_names.h"

#include <memory>

namespace tidewell {

QStringList SerialPortNames::list(const ks::SerialLibrary &library) {
    sp_port **ports = nullptr;
    library.check(library.sp_list_ports(&ports));
    // Frees the list on every exit, including when a name conversion throws.
    const std::unique_ptr<sp_port *, decltype(library.sp_free_port_list)> owned(ports, library.sp_free_port_list);
    QStringList names;
    for (sp_port **port = ports; *port; ++port) {
        names.append(QString::fromLocal8Bit(library.sp_get_port_name(*port)));
    }
    return names;
}

} // namespace tidewell

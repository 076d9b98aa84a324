#pragma once

#include "tools/serial_standin/src/port_entry.h"

// The stand-in's port handle behind the library's opaque struct sp_port.
struct sp_port {
    standin::PortEntry entry;
    int fd = -1;
    // Whether the far end's accept byte is still to be dropped; the read worker's from the open on.
    bool acceptPending = false;
};

namespace standin {

inline bool isOpen(const sp_port *port) { return port && port->fd >= 0; }

// Records an argument error and returns the library's argument failure.
int failArgument(const char *what);

} // namespace standin

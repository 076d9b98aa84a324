// The sp_* functions whose result is a byte count. libserialport.h types their result as its
// enum, which in C is an int but in C++ cannot hold a count above 0; this file does without the
// header and returns int, as the C library does.
#include "tools/serial_standin/src/link_fd.h"
#include "tools/serial_standin/src/standin_port.h"

#include <cstddef>

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

STANDIN_EXPORT int sp_input_waiting(sp_port *port) {
    if (!standin::isOpen(port)) {
        return standin::failArgument("port not open");
    }
    standin::takeAccept(port->fd, port->acceptPending);
    return standin::bytesWaiting(port->fd);
}

STANDIN_EXPORT int sp_nonblocking_read(sp_port *port, void *buf, std::size_t count) {
    if (!standin::isOpen(port) || !buf) {
        return standin::failArgument("port not open or null buffer");
    }
    return standin::readSome(port->fd, buf, count);
}

STANDIN_EXPORT int sp_nonblocking_write(sp_port *port, const void *buf, std::size_t count) {
    if (!standin::isOpen(port) || !buf) {
        return standin::failArgument("port not open or null buffer");
    }
    return standin::writeSome(port->fd, buf, count);
}

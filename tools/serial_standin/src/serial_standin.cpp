// The sp_* functions that the microphone link calls, over the ports of KS_SERIAL_PORTS.
#include "tools/serial_standin/src/link_fd.h"
#include "tools/serial_standin/src/port_entry.h"
#include "tools/serial_standin/src/standin_error.h"
#include "tools/serial_standin/src/standin_port.h"

#include <libserialport.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <vector>

struct sp_port_config {
    int baudrate = -1;
    int bits = -1;
    int stopbits = -1;
    sp_parity parity = SP_PARITY_INVALID;
    sp_rts rts = SP_RTS_INVALID;
    sp_cts cts = SP_CTS_INVALID;
    sp_dtr dtr = SP_DTR_INVALID;
    sp_dsr dsr = SP_DSR_INVALID;
    sp_xonxoff xonXoff = SP_XONXOFF_INVALID;
};

// Gives the sp_* functions C linkage and default visibility, so callers resolve them by the
// library's plain symbol names.
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

using standin::isOpen;

namespace standin {

// Stores EINVAL with the text as the thread's last error and returns SP_ERR_ARG. The overload
// below converts that result to sp_return.
int failArgument(const char *what) {
    lastError() = LastError{EINVAL, std::string("Invalid argument: ") + what};
    return SP_ERR_ARG;
}

} // namespace standin

namespace {

// Only for results that are 0 or a negative sp_return, never a count.
sp_return result(int value) { return static_cast<sp_return>(value); }

sp_return failArgument(const char *what) { return result(standin::failArgument(what)); }

// The capture-less lambdas at each setter convert to this accessor pointer. A null config fails
// with SP_ERR_ARG, and values are not range-checked.
template <typename Value>
sp_return setField(sp_port_config *config, Value &(*field)(sp_port_config &), Value value) {
    if (!config) {
        return failArgument("null config");
    }
    field(*config) = value;
    return SP_OK;
}

} // namespace

// *port_ptr is cleared before the name check, so any failure after it leaves a null result. The
// port copies the entry as configured now, faults included, so later changes to the variables
// don't reach it.
STANDIN_EXPORT sp_return sp_get_port_by_name(const char *portname, sp_port **port_ptr) {
    if (!port_ptr) {
        return failArgument("null result pointer");
    }
    *port_ptr = nullptr;
    if (!portname) {
        return failArgument("null port name");
    }
    auto entry = standin::findPort(portname);
    if (!entry) {
        return result(standin::fail(ENOENT, std::string("No such serial port: ") + portname));
    }
    *port_ptr = new sp_port{std::move(*entry)};
    return SP_OK;
}

STANDIN_EXPORT void sp_free_port(sp_port *port) { delete port; }

// The refuse-list check comes first, so that failure leaves *list_ptr untouched. calloc gives one
// extra null slot that ends the list, so with no ports the list is just that null.
STANDIN_EXPORT sp_return sp_list_ports(sp_port ***list_ptr) {
    if (!list_ptr) {
        return failArgument("null result pointer");
    }
    if (standin::listingRefused()) {
        return result(standin::fail(EIO, "Port listing refused"));
    }
    const std::vector<standin::PortEntry> entries = standin::configuredPorts();
    auto **list = static_cast<sp_port **>(std::calloc(entries.size() + 1, sizeof(sp_port *)));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        list[i] = new sp_port{entries[i]};
    }
    *list_ptr = list;
    return SP_OK;
}

// Walks to the null slot set by sp_list_ports, deleting each port, then releases the array with
// free to match calloc.
STANDIN_EXPORT void sp_free_port_list(sp_port **ports) {
    if (!ports) {
        return;
    }
    for (sp_port **port = ports; *port; ++port) {
        delete *port;
    }
    std::free(ports);
}

// The name points into the port's own string, so it is valid only while the port lives and must
// not be freed.
STANDIN_EXPORT char *sp_get_port_name(const sp_port *port) {
    return port ? const_cast<char *>(port->entry.name.c_str()) : nullptr;
}

// The mode is ignored. An already open port fails as an argument error before the refuse-open
// fault is checked. That fault fails with EBUSY and leaves fd at -1; otherwise openLink gets the
// path, fd and acceptPending.
STANDIN_EXPORT sp_return sp_open(sp_port *port, sp_mode) {
    if (!port) {
        return failArgument("null port");
    }
    if (isOpen(port)) {
        return failArgument("port already open");
    }
    if (port->entry.refuseOpen) {
        return result(standin::fail(EBUSY, std::strerror(EBUSY)));
    }
    return result(standin::openLink(port->entry.path, port->fd, port->acceptPending));
}

// isOpen also rejects a null port. Resetting fd to -1 makes a second close fail as not open and
// lets the port be opened again.
STANDIN_EXPORT sp_return sp_close(sp_port *port) {
    if (!isOpen(port)) {
        return failArgument("port not open");
    }
    close(port->fd);
    port->fd = -1;
    return SP_OK;
}

STANDIN_EXPORT sp_return sp_new_config(sp_port_config **config_ptr) {
    if (!config_ptr) {
        return failArgument("null result pointer");
    }
    *config_ptr = new sp_port_config;
    return SP_OK;
}

STANDIN_EXPORT void sp_free_config(sp_port_config *config) { delete config; }

STANDIN_EXPORT sp_return sp_set_config_baudrate(sp_port_config *config, int baudrate) {
    return setField<int>(config, [](sp_port_config &c) -> int & { return c.baudrate; }, baudrate);
}

STANDIN_EXPORT sp_return sp_set_config_bits(sp_port_config *config, int bits) {
    return setField<int>(config, [](sp_port_config &c) -> int & { return c.bits; }, bits);
}

STANDIN_EXPORT sp_return sp_set_config_stopbits(sp_port_config *config, int stopbits) {
    return setField<int>(config, [](sp_port_config &c) -> int & { return c.stopbits; }, stopbits);
}

STANDIN_EXPORT sp_return sp_set_config_parity(sp_port_config *config, sp_parity parity) {
    return setField<sp_parity>(config, [](sp_port_config &c) -> sp_parity & { return c.parity; }, parity);
}

STANDIN_EXPORT sp_return sp_set_config_rts(sp_port_config *config, sp_rts rts) {
    return setField<sp_rts>(config, [](sp_port_config &c) -> sp_rts & { return c.rts; }, rts);
}

STANDIN_EXPORT sp_return sp_set_config_cts(sp_port_config *config, sp_cts cts) {
    return setField<sp_cts>(config, [](sp_port_config &c) -> sp_cts & { return c.cts; }, cts);
}

STANDIN_EXPORT sp_return sp_set_config_dtr(sp_port_config *config, sp_dtr dtr) {
    return setField<sp_dtr>(config, [](sp_port_config &c) -> sp_dtr & { return c.dtr; }, dtr);
}

STANDIN_EXPORT sp_return sp_set_config_dsr(sp_port_config *config, sp_dsr dsr) {
    return setField<sp_dsr>(config, [](sp_port_config &c) -> sp_dsr & { return c.dsr; }, dsr);
}

STANDIN_EXPORT sp_return sp_set_config_xon_xoff(sp_port_config *config, sp_xonxoff xon_xoff) {
    return setField<sp_xonxoff>(config, [](sp_port_config &c) -> sp_xonxoff & { return c.xonXoff; }, xon_xoff);
}

// Checks only the open port, the non-null config and the refuse-config fault; the config's values
// never reach the link.
STANDIN_EXPORT sp_return sp_set_config(sp_port *port, const sp_port_config *config) {
    if (!isOpen(port) || !config) {
        return failArgument("port not open or null config");
    }
    if (port->entry.refuseConfig) {
        return result(standin::fail(EINVAL, "Configuration refused by the port"));
    }
    return SP_OK;
}

STANDIN_EXPORT sp_return sp_new_event_set(sp_event_set **result_ptr) {
    if (!result_ptr) {
        return failArgument("null result pointer");
    }
    *result_ptr = new sp_event_set{nullptr, nullptr, 0};
    return SP_OK;
}

STANDIN_EXPORT sp_return sp_add_port_events(sp_event_set *event_set, const sp_port *port, sp_event mask) {
    if (!event_set || !isOpen(port)) {
        return failArgument("null event set or port not open");
    }
    // Each call grows both arrays by one slot and writes at count - 1. For example, the third port
    // added lands in slot 2 with count 3, and the same port added twice takes two slots.
    const unsigned int count = event_set->count + 1;
    auto *handles = static_cast<int *>(std::realloc(event_set->handles, count * sizeof(int)));
    auto *masks = static_cast<sp_event *>(std::realloc(event_set->masks, count * sizeof(sp_event)));
    handles[count - 1] = port->fd;
    masks[count - 1] = mask;
    event_set->handles = handles;
    event_set->masks = masks;
    event_set->count = count;
    return SP_OK;
}

STANDIN_EXPORT sp_return sp_wait(sp_event_set *event_set, unsigned int timeout_ms) {
    if (!event_set) {
        return failArgument("null event set");
    }
    std::vector<pollfd> pollers;
    const auto *handles = static_cast<const int *>(event_set->handles);
    for (unsigned int i = 0; i < event_set->count; ++i) {
        // Only SP_EVENT_RX_READY maps to POLLIN; other mask bits add nothing beyond the POLLPRI
        // that every entry gets.
        const short events = (event_set->masks[i] & SP_EVENT_RX_READY) ? POLLIN : 0;
        pollers.push_back(pollfd{handles[i], static_cast<short>(events | POLLPRI), 0});
    }
    // A timeout of 0 becomes poll's -1, which waits with no limit; 250 stays 250 ms.
    const int timeout = timeout_ms == 0 ? -1 : static_cast<int>(timeout_ms);
    // An interrupted poll counts as success. revents is discarded, so callers learn only that the
    // wait ended, not which port is ready.
    if (poll(pollers.data(), pollers.size(), timeout) < 0 && errno != EINTR) {
        return result(standin::failFromErrno());
    }
    return SP_OK;
}

STANDIN_EXPORT void sp_free_event_set(sp_event_set *event_set) {
    if (!event_set) {
        return;
    }
    // The arrays came from realloc, so they are released with free; the set itself came from new.
    std::free(event_set->handles);
    std::free(event_set->masks);
    delete event_set;
}

// Both error getters read the calling thread's record, so an error set on one thread is not seen
// on another.
STANDIN_EXPORT int sp_last_error_code(void) { return standin::lastError().code; }

// Returns a strdup'ed copy owned by the caller, which sp_free_error_message releases with free.
STANDIN_EXPORT char *sp_last_error_message(void) { return strdup(standin::lastError().message.c_str()); }

STANDIN_EXPORT void sp_free_error_message(char *message) { std::free(message); }

#pragma once

#include "ks_firmware_loader/src/mic/serial_port_error.h"

#include <libserialport.h>

#include <QLibrary>
#include <QString>

namespace ks {

// libserialport, loaded at run time on first use: from the path in LIBSERIALPORT_PATH when that
// is set, else by its name. Only the functions the microphone link calls are resolved.
class SerialLibrary {
public:
    static constexpr const char *kPathVariable = "LIBSERIALPORT_PATH";
    static constexpr const char *kLibraryName = "serialport";
    // The runtime package ships only the versioned file.
    static constexpr int kLibraryMajorVersion = 0;

    // What the first use loads: the variable's path, or the bare name that the platform's
    // prefix and suffix complete.
    static QString fileToLoad();

    // Loads the library on the first call (on the event loop); throws Exception naming the file
    // when it or one of its functions is missing. Never unloaded: read workers may outlive main.
    static const SerialLibrary &instance();

    // The last error of the calling thread; the library keeps one per thread.
    SerialPortError lastError() const;
    // Throws lastError() for a negative result.
    void check(int result) const;

    decltype(&::sp_list_ports) sp_list_ports = nullptr;
    decltype(&::sp_free_port_list) sp_free_port_list = nullptr;
    decltype(&::sp_get_port_by_name) sp_get_port_by_name = nullptr;
    decltype(&::sp_get_port_name) sp_get_port_name = nullptr;
    decltype(&::sp_free_port) sp_free_port = nullptr;
    decltype(&::sp_open) sp_open = nullptr;
    decltype(&::sp_close) sp_close = nullptr;
    decltype(&::sp_new_config) sp_new_config = nullptr;
    decltype(&::sp_set_config_baudrate) sp_set_config_baudrate = nullptr;
    decltype(&::sp_set_config_bits) sp_set_config_bits = nullptr;
    decltype(&::sp_set_config_parity) sp_set_config_parity = nullptr;
    decltype(&::sp_set_config_stopbits) sp_set_config_stopbits = nullptr;
    decltype(&::sp_set_config_rts) sp_set_config_rts = nullptr;
    decltype(&::sp_set_config_cts) sp_set_config_cts = nullptr;
    decltype(&::sp_set_config_dtr) sp_set_config_dtr = nullptr;
    decltype(&::sp_set_config_dsr) sp_set_config_dsr = nullptr;
    decltype(&::sp_set_config_xon_xoff) sp_set_config_xon_xoff = nullptr;
    decltype(&::sp_set_config) sp_set_config = nullptr;
    decltype(&::sp_free_config) sp_free_config = nullptr;
    decltype(&::sp_new_event_set) sp_new_event_set = nullptr;
    decltype(&::sp_add_port_events) sp_add_port_events = nullptr;
    decltype(&::sp_wait) sp_wait = nullptr;
    decltype(&::sp_free_event_set) sp_free_event_set = nullptr;
    // These return a byte count or a negative sp_return. The header types the result as the
    // enum, which cannot hold a count above 0 in C++; in C the enum is an int, so int it is.
    int (*sp_input_waiting)(sp_port *port) = nullptr;
    int (*sp_nonblocking_read)(sp_port *port, void *buf, size_t count) = nullptr;
    int (*sp_nonblocking_write)(sp_port *port, const void *buf, size_t count) = nullptr;
    decltype(&::sp_last_error_code) sp_last_error_code = nullptr;
    decltype(&::sp_last_error_message) sp_last_error_message = nullptr;
    decltype(&::sp_free_error_message) sp_free_error_message = nullptr;

private:
    SerialLibrary() = default;
    static const SerialLibrary *load();

    QLibrary *library_ = nullptr;
};

} // namespace ks

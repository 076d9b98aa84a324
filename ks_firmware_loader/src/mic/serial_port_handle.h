#pragma once

#include "ks_firmware_loader/src/mic/serial_library.h"

#include <future>

namespace ks {

// The serial library's port and configuration, shared by the event loop and the port's read
// worker. Whichever lets go last closes the port and frees both, so nothing is freed while the
// worker may still be inside a wait or a read on it.
class SerialPortHandle {
public:
    // Takes the port that the library looked up.
    SerialPortHandle(const SerialLibrary &library, sp_port *port);
    ~SerialPortHandle();

    SerialPortHandle(const SerialPortHandle &) = delete;
    SerialPortHandle &operator=(const SerialPortHandle &) = delete;

    const SerialLibrary &library() const { return library_; }
    sp_port *port() const { return port_; }

    // Throws MicTargetError when the library refuses.
    void open(const QString &portName);
    // Applies the fixed settings of the microphone link; throws the library's error.
    void configure();
    // Set on the event loop before its last hold goes; kept when the release is done.
    void notifyWhenReleased(std::promise<void> released);

private:
    const SerialLibrary &library_;
    sp_port *port_;
    sp_port_config *config_ = nullptr;
    bool open_ = false;
    std::promise<void> released_;
    bool notify_ = false;
};

} // namespace ks

/*
 * Owns one library port and its configuration and releases both in its destructor, whichever
 * holder drops it last. It then fulfils the release promise, if one was given.
 */
#include "ks_firmware_loader/src/mic/serial_port_handle.h"

#include "ks_firmware_loader/src/mic/mic_target_error.h"

namespace ks {

namespace {

// The link runs at 230400 baud, 8 data bits, 1 stop bit, no parity, and all flow control off.
constexpr int kBaudRate = 230400;
constexpr int kDataBits = 8;
constexpr int kStopBits = 1;

} // namespace

SerialPortHandle::SerialPortHandle(const SerialLibrary &library, sp_port *port) : library_(library), port_(port) {}

SerialPortHandle::~SerialPortHandle() {
    // open_ is set only after a successful sp_open, so a port that failed to open is not closed.
    if (open_) {
        library_.sp_close(port_);
    }
    if (config_) {
        library_.sp_free_config(config_);
    }
    library_.sp_free_port(port_);
    // The promise is fulfilled after the port is closed and freed, so a waiting open of the same
    // name finds it released.
    if (notify_) {
        released_.set_value();
    }
}

void SerialPortHandle::open(const QString &portName) {
    if (library_.sp_open(port_, SP_MODE_READ_WRITE) != SP_OK) {
        throw MicTargetError(QStringLiteral("Failed to open port ") + portName);
    }
    open_ = true;
}

void SerialPortHandle::configure() {
    // From here on config_ is allocated, so if any later step throws, the destructor still frees
    // it.
    library_.check(library_.sp_new_config(&config_));
    library_.check(library_.sp_set_config_baudrate(config_, kBaudRate));
    library_.check(library_.sp_set_config_bits(config_, kDataBits));
    library_.check(library_.sp_set_config_stopbits(config_, kStopBits));
    library_.check(library_.sp_set_config_parity(config_, SP_PARITY_NONE));
    library_.check(library_.sp_set_config_rts(config_, SP_RTS_OFF));
    library_.check(library_.sp_set_config_cts(config_, SP_CTS_IGNORE));
    library_.check(library_.sp_set_config_dtr(config_, SP_DTR_OFF));
    library_.check(library_.sp_set_config_dsr(config_, SP_DSR_IGNORE));
    library_.check(library_.sp_set_config_xon_xoff(config_, SP_XONXOFF_DISABLED));
    library_.check(library_.sp_set_config(port_, config_));
}

// Called at most usefully once; the promise is fulfilled in the destructor.
void SerialPortHandle::notifyWhenReleased(std::promise<void> released) {
    released_ = std::move(released);
    notify_ = true;
}

} // namespace ks

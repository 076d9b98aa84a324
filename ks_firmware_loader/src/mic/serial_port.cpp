/*
 * Opens, writes and closes one serial port on the event loop through a SerialPortHandle that the
 * read worker may also hold. open creates the handle before any step that can throw, so the
 * handle's destructor undoes whatever was done. close gives the handle a promise from
 * PortReleaseRegistry, which a later open of the same name waits on.
 */
#include "ks_firmware_loader/src/mic/serial_port.h"

#include "ks_firmware_loader/src/mic/port_release_registry.h"

namespace ks {

SerialPort::SerialPort(QString requestedName, std::shared_ptr<SerialPortHandle> handle, std::optional<QString> name)
    : requestedName_(std::move(requestedName)), handle_(std::move(handle)), name_(std::move(name)) {}

SerialPort SerialPort::open(const QString &portName) {
    const SerialLibrary &library = SerialLibrary::instance();
    sp_port *port = nullptr;
    library.check(library.sp_get_port_by_name(portName.toLocal8Bit().constData(), &port));
    auto handle = std::make_shared<SerialPortHandle>(library, port);
    // A port closed earlier under this name may still be held by its worker; reopening waits until
    // that release is done.
    PortReleaseRegistry::instance().awaitRelease(portName);
    handle->open(portName);
    handle->configure();
    const char *systemName = library.sp_get_port_name(port);
    std::optional<QString> name;
    if (systemName) {
        name = QString::fromLocal8Bit(systemName);
    }
    return SerialPort(portName, std::move(handle), std::move(name));
}

int SerialPort::write(const QByteArray &bytes) {
    if (!handle_) {
        throw SerialPortError(QStringLiteral("Port not open"), SP_ERR_ARG);
    }
    const SerialLibrary &library = handle_->library();
    const int written =
        library.sp_nonblocking_write(handle_->port(), bytes.constData(), static_cast<size_t>(bytes.size()));
    library.check(written);
    return written;
}

void SerialPort::close() {
    if (!handle_) {
        return;
    }
    // Keyed by the requested name, the key open waits on, rather than the system name.
    handle_->notifyWhenReleased(PortReleaseRegistry::instance().releasing(requestedName_));
    handle_.reset();
}

} // namespace ks

#pragma once

#include "ks_firmware_loader/src/mic/serial_port_handle.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace ks {

// An open serial port with the microphone link's settings. Opened, written and closed on the
// event loop; its read worker shares the handle.
class SerialPort {
public:
    // Looks the port up, opens it for reading and writing and configures it. Throws the library's
    // error for an unknown name or a refused configuration and MicTargetError "Failed to open
    // port <name>" when it cannot be opened; on every failure the port is closed and freed again.
    static SerialPort open(const QString &portName);

    SerialPort(SerialPort &&) = default;
    SerialPort &operator=(SerialPort &&) = default;

    // Writes without blocking and returns the count the port took. Throws the library's error
    // when it fails, and SerialPortError "Port not open" after close.
    int write(const QByteArray &bytes);
    // The system's name of the port, or none.
    const std::optional<QString> &name() const { return name_; }

    std::shared_ptr<SerialPortHandle> handle() const { return handle_; }

    // Lets go of the port; it is released now, or when the read worker lets go too.
    void close();
    bool isOpen() const { return handle_ != nullptr; }

private:
    SerialPort(QString requestedName, std::shared_ptr<SerialPortHandle> handle, std::optional<QString> name);

    QString requestedName_;
    std::shared_ptr<SerialPortHandle> handle_;
    std::optional<QString> name_;
};

} // namespace ks

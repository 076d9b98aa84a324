#pragma once

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/mic/serial_port.h"
#include "ks_firmware_loader/src/mic/serial_reader.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace ks {

// A microphone's open serial port: every run of received bytes goes out on a broadcast stream,
// and a lost link as one MicTargetError on it. Whoever makes a target closes it once.
class MicTarget {
public:
    static inline const QString kUnpluggedMessage = QStringLiteral("Was the serial device unpluged?");

    // Opens and configures the port and starts reading; throws as SerialPort::open does. A close
    // of the same port whose read worker has not let go yet is waited for, blocking the loop.
    explicit MicTarget(const QString &portName);
    // The same, but an earlier close of the port still letting go is awaited without blocking.
    static QCoro::Task<std::shared_ptr<MicTarget>> open(QString portName);
    // Closes the target if its owner has not.
    ~MicTarget();

    MicTarget(const MicTarget &) = delete;
    MicTarget &operator=(const MicTarget &) = delete;

    SerialPort &port() { return port_; }
    BroadcastStream<QByteArray> &stream() { return stream_; }

    // Stops the reader, ends every listener's stream and lets go of the port, without waiting for
    // the reader to leave its wait. Later calls do nothing.
    void close();
    bool isClosed() const { return closed_; }

private:
    SerialPort port_;
    SerialReader reader_;
    BroadcastStream<QByteArray> stream_;
    Subscription rxSub_;
    bool closed_ = false;
};

} // namespace ks

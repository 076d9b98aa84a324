/*
 * Opens a microphone's serial port and forwards its reader's chunks, and a read error as
 * MicTargetError, onto the target's broadcast stream. Close tears these down once.
 */
#include "ks_firmware_loader/src/mic/mic_target.h"

#include "ks_firmware_loader/src/mic/mic_target_error.h"
#include "ks_firmware_loader/src/mic/port_release_registry.h"

namespace ks {

MicTarget::MicTarget(const QString &portName) : port_(SerialPort::open(portName)), reader_(port_.handle()) {
    rxSub_ = reader_.listen([this](const QByteArray &chunk) { stream_.add(chunk); },
                            [this](const SerialPortError &) {
                                stream_.addError(std::make_exception_ptr(MicTargetError(kUnpluggedMessage)));
                            });
}

MicTarget::~MicTarget() { close(); }

QCoro::Task<std::shared_ptr<MicTarget>> MicTarget::open(QString portName) {
    // Waits out an earlier close of this port, so the constructor below finds it free without
    // blocking.
    co_await PortReleaseRegistry::instance().released(portName);
    co_return std::make_shared<MicTarget>(portName);
}

void MicTarget::close() {
    if (closed_) {
        return;
    }
    closed_ = true;
    rxSub_.cancel();
    stream_.close();
    reader_.close();
    port_.close();
}

} // namespace ks

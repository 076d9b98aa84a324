#pragma once

#include <QByteArray>
#include <QHostAddress>

namespace sim {

// One datagram that reached a device's bootloader port, and the request frame inside it.
struct BootloaderRequest {
    QByteArray datagram;
    QHostAddress sender;
    quint16 senderPort = 0;
    // A frame (SOH .. EOT) with at least SID, command and CRC; the fields below are set only then.
    bool wellFormed = false;
    quint16 sid = 0;
    quint8 command = 0;
    QByteArray data;
    bool crcMatches = false;

    static BootloaderRequest parse(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort);
};

} // namespace sim

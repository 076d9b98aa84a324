#pragma once

#include <QByteArray>
#include <QHostAddress>

namespace sim {

// One datagram as a simulated device received it.
struct RecordedDatagram {
    QByteArray payload;
    QHostAddress sender;
    quint16 senderPort = 0;
};

} // namespace sim

#pragma once

#include <QByteArray>
#include <QHostAddress>

namespace ks {

// One received UDP datagram with its sender.
struct Datagram {
    QByteArray data;
    QHostAddress address;
    quint16 port = 0;
};

} // namespace ks

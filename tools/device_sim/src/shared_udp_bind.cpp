/*
 * Binds a UDP socket with address sharing and reuse, turning a failed bind into an exception
 * carrying the address, port and socket error text.
 */
#include "tools/device_sim/src/shared_udp_bind.h"

#include <stdexcept>

namespace sim {

void bindSharedUdp(QUdpSocket &socket, const QHostAddress &address, quint16 port) {
    if (!socket.bind(address, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        throw std::runtime_error(QStringLiteral("cannot bind UDP %1:%2: %3")
                                     .arg(address.toString())
                                     .arg(port)
                                     .arg(socket.errorString())
                                     .toStdString());
    }
}

} // namespace sim

#pragma once

#include <QHostAddress>
#include <QUdpSocket>

namespace sim {

// Binds so that a socket on the any-address and sockets on single loopback addresses share the
// port; throws std::runtime_error naming the address and port when the bind fails.
void bindSharedUdp(QUdpSocket &socket, const QHostAddress &address, quint16 port);

} // namespace sim

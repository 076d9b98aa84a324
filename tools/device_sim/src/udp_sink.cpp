/*
 * Binds a UDP socket on the port at every IPv4 address through bindSharedUdp. It reads and
 * discards every datagram as soon as readyRead reports it.
 */
#include "tools/device_sim/src/udp_sink.h"

#include "tools/device_sim/src/shared_udp_bind.h"

#include <QNetworkDatagram>

namespace sim {

UdpSink::UdpSink(quint16 port, QObject *parent) : QObject(parent), port_(port) {
    connect(&socket_, &QUdpSocket::readyRead, this, &UdpSink::drain);
}

void UdpSink::start() { bindSharedUdp(socket_, QHostAddress::AnyIPv4, port_); }

void UdpSink::drain() {
    // One readyRead can stand for several datagrams, so this reads until none are pending.
    while (socket_.hasPendingDatagrams()) {
        socket_.receiveDatagram();
    }
}

} // namespace sim

/*
 * Gives a TCP port where new connects time out. listen() binds a QTcpServer with a backlog of 0
 * and pauses accepting. It then connects up to four of its own sockets, so the kernel's accept
 * queue is already full when outside connects arrive. close() drops these filler sockets before
 * closing the server.
 */
#include "tools/device_sim/src/stalled_tcp_listener.h"

#include <stdexcept>

namespace sim {

namespace {

constexpr int maxFillers = 4;
constexpr int fillerConnectTimeoutMs = 200;

} // namespace

void StalledTcpListener::listen(const QHostAddress &address, quint16 port) {
    server_.setListenBacklogSize(0);
    if (!server_.listen(address, port)) {
        throw std::runtime_error(QStringLiteral("cannot listen on TCP %1:%2: %3")
                                     .arg(address.toString())
                                     .arg(port)
                                     .arg(server_.errorString())
                                     .toStdString());
    }
    // Nothing is ever accepted after this, so the fillers' connections stay queued for as long as
    // the listener is open.
    server_.pauseAccepting();
    fillAcceptQueue(address, port);
}

void StalledTcpListener::close() {
    fillers_.clear();
    server_.close();
}

void StalledTcpListener::fillAcceptQueue(const QHostAddress &address, quint16 port) {
    while (fillers_.size() < maxFillers) {
        auto filler = std::make_unique<QTcpSocket>();
        filler->connectToHost(address, port);
        // A filler that has not connected within 200 ms ends the filling early. It is destroyed
        // with its unique_ptr, and the fillers already connected stay.
        if (!filler->waitForConnected(fillerConnectTimeoutMs)) {
            return;
        }
        fillers_.push_back(std::move(filler));
    }
}

} // namespace sim

#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace sim {

// A TCP listener whose connects time out: backlog 0, never accepting, and its accept queue
// filled by its own connections, because Linux still completes a handshake into an empty queue.
class StalledTcpListener {
public:
    // Throws std::runtime_error when the address cannot be bound.
    void listen(const QHostAddress &address, quint16 port);
    void close();

private:
    void fillAcceptQueue(const QHostAddress &address, quint16 port);

    QTcpServer server_;
    std::vector<std::unique_ptr<QTcpSocket>> fillers_;
};

} // namespace sim

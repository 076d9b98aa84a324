#pragma once

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

namespace sim {

// Swallows datagrams sent to a port on addresses where no simulated device listens, so that an
// empty address stays silent as on a real network instead of answering "port unreachable".
class UdpSink : public QObject {
    Q_OBJECT

public:
    explicit UdpSink(quint16 port, QObject *parent = nullptr);

    // Throws std::runtime_error when the port cannot be bound.
    void start();
    void stop() { socket_.close(); }

private:
    void drain();

    quint16 port_;
    QUdpSocket socket_;
};

} // namespace sim

#pragma once

#include "tools/device_sim/src/http_request_parser.h"
#include "tools/device_sim/src/recorded_http_request.h"

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>

#include <chrono>

namespace sim {

// When and how fast an answer goes out, and whether the connection closes after it.
struct AnswerPacing {
    std::chrono::milliseconds delay{0};
    // Zero: all at once; otherwise one byte per interval.
    std::chrono::milliseconds byteInterval{0};
    bool keepOpen = false;
};

// One accepted TCP connection of a simulated web server: reads one request, answers it at most
// once and closes, unless told to keep it open. It deletes itself when the peer is gone.
class HttpConnection : public QObject {
    Q_OBJECT

public:
    // Takes ownership of the socket.
    HttpConnection(QTcpSocket *socket, QObject *parent);

    // Writes the bytes as paced, then closes the connection unless the pacing keeps it open.
    void answer(const QByteArray &bytes, AnswerPacing pacing);

    bool isOpen() const { return socket_->state() == QAbstractSocket::ConnectedState; }

signals:
    void requestReceived(sim::HttpConnection *connection, const sim::RecordedHttpRequest &request);

private:
    void readAvailable();
    void writePending();

    QTcpSocket *socket_;
    HttpRequestParser parser_;
    QByteArray pending_;
    std::chrono::milliseconds byteInterval_{0};
    bool keepOpen_ = false;
};

} // namespace sim

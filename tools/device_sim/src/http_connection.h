#pragma once

#include "tools/device_sim/src/http_request_parser.h"
#include "tools/device_sim/src/http_response.h"
#include "tools/device_sim/src/recorded_http_request.h"

#include <QObject>
#include <QTcpSocket>

namespace sim {

// One accepted TCP connection of a simulated web server: reads one request, answers it at most
// once and closes. It deletes itself when the peer is gone.
class HttpConnection : public QObject {
    Q_OBJECT

public:
    // Takes ownership of the socket.
    HttpConnection(QTcpSocket *socket, QObject *parent);

    void respond(const HttpResponse &response);

signals:
    void requestReceived(sim::HttpConnection *connection, const sim::RecordedHttpRequest &request);

private:
    void readAvailable();

    QTcpSocket *socket_;
    HttpRequestParser parser_;
};

} // namespace sim

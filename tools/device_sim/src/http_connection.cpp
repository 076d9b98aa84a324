#include "tools/device_sim/src/http_connection.h"

namespace sim {

HttpConnection::HttpConnection(QTcpSocket *socket, QObject *parent) : QObject(parent), socket_(socket) {
    socket_->setParent(this);
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}

void HttpConnection::respond(const HttpResponse &response) {
    socket_->write(response.serialize());
    socket_->disconnectFromHost();
}

void HttpConnection::readAvailable() {
    if (const auto request = parser_.feed(socket_->readAll())) {
        emit requestReceived(this, *request);
    }
}

} // namespace sim

/*
 * Wraps one accepted socket. Incoming bytes go to the parser until a full request arrives, and
 * then requestReceived is emitted. answer() stores the reply and writes it at once or one byte per
 * timer tick, then disconnects unless told to stay open. The disconnect deletes the object, and
 * the socket goes with it as its child.
 */
#include "tools/device_sim/src/http_connection.h"

#include <QTimer>

namespace sim {

HttpConnection::HttpConnection(QTcpSocket *socket, QObject *parent) : QObject(parent), socket_(socket) {
    // Reparenting makes the socket die with the connection.
    socket_->setParent(this);
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}

void HttpConnection::answer(const QByteArray &bytes, AnswerPacing pacing) {
    // A second call replaces whatever bytes are still pending from the first.
    pending_ = bytes;
    byteInterval_ = pacing.byteInterval;
    keepOpen_ = pacing.keepOpen;
    if (pacing.delay.count() > 0) {
        QTimer::singleShot(pacing.delay, Qt::PreciseTimer, this, &HttpConnection::writePending);
    } else {
        writePending();
    }
}

void HttpConnection::writePending() {
    if (byteInterval_.count() <= 0) {
        // The exchange empties pending_, so the check below goes straight to closing.
        socket_->write(std::exchange(pending_, {}));
    } else if (!pending_.isEmpty()) {
        socket_->write(pending_.first(1));
        pending_.remove(0, 1);
    }
    if (pending_.isEmpty()) {
        if (!keepOpen_) {
            socket_->disconnectFromHost();
        }
    } else {
        // The timer uses this as its context, so a pending tick is dropped if the connection is
        // deleted first.
        QTimer::singleShot(byteInterval_, Qt::PreciseTimer, this, &HttpConnection::writePending);
    }
}

void HttpConnection::readAvailable() {
    if (const auto request = parser_.feed(socket_->readAll())) {
        emit requestReceived(this, *request);
    }
}

} // namespace sim

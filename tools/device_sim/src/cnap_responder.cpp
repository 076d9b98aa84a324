/*
 * Answers CNAP queries on one device address. Each datagram is recorded and signalled, then its
 * reply from CnapAnswer is held, delayed or sent at once. Sending checks the answering flag and
 * the socket state. Faults can send the reply, or a bogus reply first, from a temporary socket on
 * another address.
 */
#include "tools/device_sim/src/cnap_responder.h"

#include "tools/device_sim/src/cnap_answer.h"
#include "tools/device_sim/src/shared_udp_bind.h"

#include <QNetworkDatagram>
#include <QTimer>

namespace sim {

namespace {

const QHostAddress fallbackOtherAddress{QHostAddress::LocalHost};

// Warns instead of throwing: it runs from the event loop, where nobody could catch.
void sendFrom(const QHostAddress &from, const QByteArray &payload, const RecordedDatagram &request) {
    // A temporary socket on an ephemeral port of the given address makes the datagram come from
    // that address.
    QUdpSocket socket;
    if (!socket.bind(from, 0)) {
        qWarning("device_sim: cannot send from %s: %s", qPrintable(from.toString()), qPrintable(socket.errorString()));
        return;
    }
    socket.writeDatagram(payload, request.sender, request.senderPort);
}

} // namespace

CnapResponder::CnapResponder(QHostAddress address, QObject *parent) : QObject(parent), address_(std::move(address)) {
    connect(&socket_, &QUdpSocket::readyRead, this, &CnapResponder::readPending);
}

void CnapResponder::start() { bindSharedUdp(socket_, address_, port); }

void CnapResponder::stop() {
    // Held answers are discarded on stop and never sent.
    held_.clear();
    socket_.close();
}

void CnapResponder::readPending() {
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_.receiveDatagram();
        if (!datagram.isValid()) {
            return;
        }
        const RecordedDatagram request{datagram.data(), datagram.senderAddress(),
                                       static_cast<quint16>(datagram.senderPort())};
        requests_.append(request);
        emit requestReceived(request);
        answer(request);
    }
}

void CnapResponder::answer(const RecordedDatagram &request) {
    const std::optional<QByteArray> reply = CnapAnswer::to(request.payload, identity_, faults_);
    if (!reply) {
        return;
    }
    if (holding_) {
        // Held answers keep arrival order; releaseAnswers sends them without replyDelay.
        held_.emplace_back(*reply, request);
        return;
    }
    if (faults_.replyDelay.count() <= 0) {
        send(*reply, request);
        return;
    }
    // The reply and request are copied into the lambda, and send checks the answering flag and
    // socket again when the timer fires.
    QTimer::singleShot(faults_.replyDelay, this, [this, reply = *reply, request] { send(reply, request); });
}

void CnapResponder::releaseAnswers() {
    holding_ = false;
    // std::exchange empties held_ before sending, so the loop walks the taken list and held_ is
    // already empty.
    for (const auto &[reply, request] : std::exchange(held_, {})) {
        send(reply, request);
    }
}

void CnapResponder::send(const QByteArray &reply, const RecordedDatagram &request) {
    // A stopped device stays silent; an unbound socket would bind itself anew when written to.
    if (!answering_ || socket_.state() != QAbstractSocket::BoundState) {
        return;
    }
    // The bogus payload goes first from the other address, then the real reply from the device's
    // own socket.
    if (faults_.extraReplyFromOtherAddressFirst) {
        sendFrom(otherAddress(), faults_.extraReplyPayload, request);
        socket_.writeDatagram(reply, request.sender, request.senderPort);
    } else if (faults_.replyFromOtherAddress) {
        sendFrom(*faults_.replyFromOtherAddress, reply, request);
    } else {
        socket_.writeDatagram(reply, request.sender, request.senderPort);
    }
}

QHostAddress CnapResponder::otherAddress() const {
    return faults_.replyFromOtherAddress.value_or(fallbackOtherAddress);
}

} // namespace sim

/*
 * Receives bootloader datagrams on its UDP port and records each one. While answering, it passes
 * each request to the command handler and sends the answer back to the sender. Per-command faults
 * decide whether a request is dropped before it is carried out, and whether its answer is lost,
 * delayed or altered. The PROGRAM_FLASH count decides when the device dies. The counters for these
 * faults live here and restart with setFaults.
 */
#include "tools/device_sim/src/bootloader_responder.h"

#include "tools/device_sim/src/bootloader_codes.h"
#include "tools/device_sim/src/shared_udp_bind.h"

#include <QNetworkDatagram>
#include <QTimer>

namespace sim {

namespace {

// Starts with neither SOH nor ends with EOT, so no client can take it for a frame.
const QByteArray notAFrame = "\xAA\x55 not a frame";

} // namespace

BootloaderResponder::BootloaderResponder(QHostAddress address, QObject *parent)
    : QObject(parent), address_(address), handler_(std::move(address)) {
    connect(&socket_, &QUdpSocket::readyRead, this, &BootloaderResponder::readPending);
}

void BootloaderResponder::start() { bindSharedUdp(socket_, address_, port); }

void BootloaderResponder::stop() { socket_.close(); }

void BootloaderResponder::setFaults(const BootloaderFaults &faults) {
    faults_ = faults;
    droppedAnswers_.clear();
    lostAnswers_.clear();
    programFrames_ = 0;
}

void BootloaderResponder::readPending() {
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_.receiveDatagram();
        if (!datagram.isValid()) {
            return;
        }
        const BootloaderRequest request = BootloaderRequest::parse(datagram.data(), datagram.senderAddress(),
                                                                   static_cast<quint16>(datagram.senderPort()));
        requests_.append(request);
        emit requestReceived(request);
        // Every request is recorded and signalled first, even one that is dropped, silenced or
        // arrives outside the bootloader.
        if (answering_ && !faults_.silent && !dropsAnswer(request)) {
            respond(request);
        }
    }
}

void BootloaderResponder::respond(const BootloaderRequest &request) {
    const BootloaderOutcome outcome = handler_.handle(request);
    // A lost answer was still carried out, so the handler's state has already changed.
    if (outcome.answer && !losesAnswer(request)) {
        answer(*outcome.answer, request);
    }
    // With answerResetRun the device confirms RESET_RUN with status OK before resetRunReceived
    // lets it leave the bootloader.
    if (outcome.resetRun && faults_.answerResetRun) {
        answer(BootloaderAnswer{request.command, BootloaderStatus::ok, {}}, request);
    }
    if (outcome.resetRun) {
        emit resetRunReceived();
    }
    // Dropped requests never get here, so they do not count toward dieAfterProgramFrames. The
    // limiting frame is carried out before the signal.
    countProgramFrame(request);
}

bool BootloaderResponder::dropsAnswer(const BootloaderRequest &request) {
    // operator[] starts an unseen command at zero. Example: with dropFirstAnswers 2, the first two
    // requests return true and the third and later return false.
    int &dropped = droppedAnswers_[request.command];
    if (dropped >= faults_.forCommand(request.command).dropFirstAnswers) {
        return false;
    }
    ++dropped;
    return true;
}

bool BootloaderResponder::losesAnswer(const BootloaderRequest &request) {
    int &lost = lostAnswers_[request.command];
    if (lost >= faults_.forCommand(request.command).loseFirstAnswers) {
        return false;
    }
    ++lost;
    return true;
}

void BootloaderResponder::answer(const BootloaderAnswer &answer, const BootloaderRequest &request) {
    // Faults are looked up by the answer's command, which is the request's own, since
    // BootloaderAnswer carries that command.
    const BootloaderCommandFaults faults = faults_.forCommand(answer.command);
    const QByteArray datagram = faults_.malformedFrames ? notAFrame : answer.toDatagram(faults);
    if (faults.answerDelay.count() <= 0) {
        send(datagram, request);
        return;
    }
    // The lambda holds copies of datagram and request because the references end with this call.
    // send checks the state again when the timer fires.
    QTimer::singleShot(faults.answerDelay, Qt::PreciseTimer, this,
                       [this, datagram, request] { send(datagram, request); });
}

void BootloaderResponder::send(const QByteArray &datagram, const BootloaderRequest &request) {
    // A device that left its bootloader meanwhile, or was stopped, no longer answers.
    if (answering_ && socket_.state() == QAbstractSocket::BoundState) {
        socket_.writeDatagram(datagram, request.sender, request.senderPort);
    }
}

void BootloaderResponder::countProgramFrame(const BootloaderRequest &request) {
    if (!request.wellFormed || request.command != BootloaderCommand::programFlash) {
        return;
    }
    ++programFrames_;
    // The test is == rather than >=, so the signal fires once, on exactly the nth counted frame.
    if (faults_.dieAfterProgramFrames && programFrames_ == *faults_.dieAfterProgramFrames) {
        emit programFrameLimitReached();
    }
}

} // namespace sim

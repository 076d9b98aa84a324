#pragma once

#include "tools/device_sim/src/bootloader_command_handler.h"
#include "tools/device_sim/src/bootloader_faults.h"
#include "tools/device_sim/src/bootloader_request.h"
#include "tools/device_sim/src/device_identity.h"

#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QUdpSocket>

namespace sim {

// The network bootloader on UDP 7263 of one device address. It records every datagram that arrives,
// but carries requests out and answers them only while answering (the device is in its bootloader).
class BootloaderResponder : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 port = 7263;

    explicit BootloaderResponder(QHostAddress address, QObject *parent = nullptr);

    // Throws std::runtime_error when the port cannot be bound.
    void start();
    void stop();

    void setAnswering(bool answering) { answering_ = answering; }
    void setIdentity(const DeviceIdentity &identity) { handler_.setIdentity(identity); }

    const BootloaderFaults &faults() const { return faults_; }
    // Also restarts the counts of dropped and lost answers and of PROGRAM_FLASH requests.
    void setFaults(const BootloaderFaults &faults);

    const QList<BootloaderRequest> &requests() const { return requests_; }
    void clearRecords() { requests_.clear(); }

    const QByteArray &flashImage() const { return handler_.flashImage(); }
    bool programmed() const { return handler_.programmed(); }

signals:
    void requestReceived(const sim::BootloaderRequest &request);
    void resetRunReceived();
    // dieAfterProgramFrames was reached.
    void programFrameLimitReached();

private:
    void readPending();
    void respond(const BootloaderRequest &request);
    bool dropsAnswer(const BootloaderRequest &request);
    bool losesAnswer(const BootloaderRequest &request);
    void answer(const BootloaderAnswer &answer, const BootloaderRequest &request);
    void send(const QByteArray &datagram, const BootloaderRequest &request);
    void countProgramFrame(const BootloaderRequest &request);

    QUdpSocket socket_;
    QHostAddress address_;
    BootloaderCommandHandler handler_;
    BootloaderFaults faults_;
    QMap<quint8, int> droppedAnswers_;
    QMap<quint8, int> lostAnswers_;
    int programFrames_ = 0;
    bool answering_ = false;
    QList<BootloaderRequest> requests_;
};

} // namespace sim

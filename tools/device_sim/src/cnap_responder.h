#pragma once

#include "tools/device_sim/src/cnap_faults.h"
#include "tools/device_sim/src/device_identity.h"
#include "tools/device_sim/src/recorded_datagram.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

#include <utility>
#include <vector>

namespace sim {

// Answers the CNAP text queries that reach one device address on UDP 7262.
class CnapResponder : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 port = 7262;

    explicit CnapResponder(QHostAddress address, QObject *parent = nullptr);

    // Throws std::runtime_error when the port cannot be bound.
    void start();
    void stop();

    void setIdentity(const DeviceIdentity &identity) { identity_ = identity; }
    // Off while the device runs something other than its application; requests are still recorded.
    void setAnswering(bool answering) { answering_ = answering; }
    const CnapFaults &faults() const { return faults_; }
    void setFaults(const CnapFaults &faults) { faults_ = faults; }

    const QList<RecordedDatagram> &requests() const { return requests_; }
    void clearRecords() { requests_.clear(); }

    // Keeps the answers to the queries that arrive from now on until releaseAnswers(), as a
    // device busy with something else does.
    void holdAnswers() { holding_ = true; }
    // Sends the held answers in order and answers at once again.
    void releaseAnswers();
    int heldAnswers() const { return static_cast<int>(held_.size()); }

signals:
    void requestReceived(const sim::RecordedDatagram &request);

private:
    void readPending();
    void answer(const RecordedDatagram &request);
    void send(const QByteArray &reply, const RecordedDatagram &request);
    QHostAddress otherAddress() const;

    QHostAddress address_;
    QUdpSocket socket_;
    DeviceIdentity identity_;
    CnapFaults faults_;
    bool answering_ = true;
    QList<RecordedDatagram> requests_;
    bool holding_ = false;
    std::vector<std::pair<QByteArray, RecordedDatagram>> held_;
};

} // namespace sim

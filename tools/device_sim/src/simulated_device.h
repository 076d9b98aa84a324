#pragma once

#include "cnap_faults.h"
#include "cnap_responder.h"
#include "device_identity.h"
#include "http_faults.h"
#include "recorded_datagram.h"
#include "recorded_http_request.h"
#include "simulated_web_server.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>

namespace sim {

// One network device on its own loopback address: CNAP on UDP 7262 and a web server on TCP 80.
// Identity, faults and routes may change at any time, also while it runs.
class SimulatedDevice : public QObject {
    Q_OBJECT

public:
    static constexpr const char *defaultAccessValue = "mirtavo";

    SimulatedDevice(QHostAddress address, DeviceIdentity identity = {}, QObject *parent = nullptr);

    // Throws std::runtime_error naming what could not be bound; binding port 80 needs root.
    void start();
    void stop();

    const QHostAddress &address() const { return address_; }

    const DeviceIdentity &identity() const { return identity_; }
    void setIdentity(const DeviceIdentity &identity);

    const CnapFaults &cnapFaults() const { return cnap_.faults(); }
    void setCnapFaults(const CnapFaults &faults) { cnap_.setFaults(faults); }

    const HttpFaults &httpFaults() const { return web_.faults(); }
    void setHttpFaults(const HttpFaults &faults) { web_.setFaults(faults); }

    // The BLFirmwareUpdateKey value that /update.cgi accepts.
    const QByteArray &accessValue() const { return accessValue_; }
    void setAccessValue(const QByteArray &value) { accessValue_ = value; }

    const QList<RecordedDatagram> &cnapRequests() const { return cnap_.requests(); }
    const QList<RecordedHttpRequest> &httpRequests() const { return web_.requests(); }
    void clearRecords();

    // For pages beyond the default ones (SimulatedWebServer::setRoute).
    SimulatedWebServer &webServer() { return web_; }

signals:
    void cnapRequestReceived(const sim::RecordedDatagram &request);
    void httpRequestReceived(const sim::RecordedHttpRequest &request);

private:
    void addDefaultRoutes();

    QHostAddress address_;
    DeviceIdentity identity_;
    QByteArray accessValue_ = defaultAccessValue;
    CnapResponder cnap_;
    SimulatedWebServer web_;
};

} // namespace sim

#include "simulated_device.h"

#include "device_pages.h"

namespace sim {

SimulatedDevice::SimulatedDevice(QHostAddress address, DeviceIdentity identity, QObject *parent)
    : QObject(parent), address_(std::move(address)), identity_(std::move(identity)), cnap_(address_), web_(address_) {
    cnap_.setIdentity(identity_);
    connect(&cnap_, &CnapResponder::requestReceived, this, &SimulatedDevice::cnapRequestReceived);
    connect(&web_, &SimulatedWebServer::requestReceived, this, &SimulatedDevice::httpRequestReceived);
    addDefaultRoutes();
}

void SimulatedDevice::start() {
    cnap_.start();
    try {
        web_.start();
    } catch (...) {
        cnap_.stop();
        throw;
    }
}

void SimulatedDevice::stop() {
    cnap_.stop();
    web_.stop();
}

void SimulatedDevice::setIdentity(const DeviceIdentity &identity) {
    identity_ = identity;
    cnap_.setIdentity(identity);
}

void SimulatedDevice::clearRecords() {
    cnap_.clearRecords();
    web_.clearRecords();
}

void SimulatedDevice::addDefaultRoutes() {
    web_.setRoute("GET", "/", [this](const RecordedHttpRequest &) { return DevicePages::home(identity_); });
    web_.setRoute("POST", "/update.cgi", [this](const RecordedHttpRequest &request) {
        return DevicePages::update(request, accessValue_, web_.faults());
    });
    web_.setRoute("GET", "/cfg/info.htm", [this](const RecordedHttpRequest &) { return DevicePages::info(identity_); });
}

} // namespace sim

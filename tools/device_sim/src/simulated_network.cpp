/*
 * Builds a row of simulated devices on consecutive hosts of the loopback block, plus two UDP sinks
 * on the CNAP and bootloader ports. start brings up the sinks before the devices, stop shuts the
 * devices down before the sinks, and deviceAt finds a device by its address.
 */
#include "tools/device_sim/src/simulated_network.h"

#include "tools/device_sim/src/loopback_block.h"

#include "tools/device_sim/src/bootloader_responder.h"
#include "tools/device_sim/src/cnap_responder.h"

#include <stdexcept>

namespace sim {

namespace {

constexpr int lowestHost = 1;
constexpr int highestHost = 254;

} // namespace

SimulatedNetwork::SimulatedNetwork(int count, int firstHost)
    : cnapSink_(CnapResponder::port), bootloaderSink_(BootloaderResponder::port) {
    // count = 3 with firstHost = 253 needs hosts 253..255 and throws; count = 0 is accepted and
    // builds no device.
    if (count < 0 || firstHost < lowestHost || firstHost + count - 1 > highestHost) {
        throw std::invalid_argument("device hosts must lie within 1 .. 254 of the loopback block");
    }
    for (int host = firstHost; host < firstHost + count; ++host) {
        devices_.push_back(std::make_unique<SimulatedDevice>(hostAddress(host), DeviceIdentity::numbered(host)));
    }
}

void SimulatedNetwork::start() {
    // On any failure every sink and device is stopped, including those not yet started, then the
    // error is passed on.
    try {
        cnapSink_.start();
        bootloaderSink_.start();
        for (auto &device : devices_) {
            device->start();
        }
    } catch (...) {
        stop();
        throw;
    }
}

void SimulatedNetwork::stop() {
    for (auto &device : devices_) {
        device->stop();
    }
    cnapSink_.stop();
    bootloaderSink_.stop();
}

SimulatedDevice *SimulatedNetwork::deviceAt(const QHostAddress &address) {
    for (auto &device : devices_) {
        // Tolerant conversion lets an IPv4-mapped IPv6 address match the device's IPv4 address;
        // the first match wins.
        if (device->address().isEqual(address, QHostAddress::TolerantConversion)) {
            return device.get();
        }
    }
    return nullptr;
}

QHostAddress SimulatedNetwork::hostAddress(int host) { return blockAddress(host); }

} // namespace sim

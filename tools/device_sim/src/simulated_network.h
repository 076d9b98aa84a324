#pragma once

#include "tools/device_sim/src/simulated_device.h"
#include "tools/device_sim/src/udp_sink.h"

#include <QHostAddress>

#include <memory>
#include <vector>

namespace sim {

// Devices on hosts first .. (first + count - 1) of the loopback block (127.0.1 unless
// KS_LOOPBACK_BLOCK says), each with its own MAC and name
// (DeviceIdentity::numbered of its last octet), plus sinks that keep the other addresses of
// UDP 7262 and 7263 silent.
class SimulatedNetwork {
public:
    // Throws std::invalid_argument when the hosts do not fit in 1..254.
    explicit SimulatedNetwork(int count, int firstHost = 1);

    // Throws std::runtime_error when a port cannot be bound; devices started so far are stopped.
    void start();
    void stop();

    int count() const { return static_cast<int>(devices_.size()); }
    SimulatedDevice &device(int index) { return *devices_.at(static_cast<std::size_t>(index)); }
    // Null when no device has that address.
    SimulatedDevice *deviceAt(const QHostAddress &address);

    static QHostAddress hostAddress(int host);

private:
    std::vector<std::unique_ptr<SimulatedDevice>> devices_;
    UdpSink cnapSink_;
    UdpSink bootloaderSink_;
};

} // namespace sim

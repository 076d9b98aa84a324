#pragma once

#include "ks_firmware_loader/src/cnap/cnap_socket.h"

#include "tools/device_sim/src/simulated_device.h"

#include <chrono>

#include "run_until_done.h"
#include "wait_until.h"

namespace testing_support {

// Sends a marker query to the device from a pooled socket of its own and waits until the device
// has it. Writes leave in the order they were queued and the device reads its datagrams in the
// order they came, so whatever was sent to it before the marker has arrived by then.
inline bool cnapMarkerArrived(sim::SimulatedDevice &device, const QByteArray &marker = "#MARK[];") {
    const std::unique_ptr<ks::CNAPSocket> socket = runUntilDone(ks::CNAPSocket::connect(device.address()));
    socket->send(marker);
    return waitUntil(
        [&device, &marker] {
            return !device.cnapRequests().isEmpty() && device.cnapRequests().back().payload == marker;
        },
        std::chrono::seconds(10));
}

} // namespace testing_support

/*
 * Gives each test one simulated device, started in SetUp and stopped in TearDown. Its helpers
 * change the device's fault settings by reading them, editing the copy and writing it back.
 */
#pragma once

#include "tools/device_sim/src/simulated_network.h"

#include <gtest/gtest.h>

#include <memory>

// One simulated device on host 10 of the loopback block, started fresh for each test.
class SimulatedDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { network_.start(); }
    void TearDown() override { network_.stop(); }

    sim::SimulatedDevice &device() { return network_.device(0); }
    // Host 10 is the first host the network is built with, so this is the device's address.
    QHostAddress address() const { return sim::SimulatedNetwork::hostAddress(10); }

    // Starting from the device's current faults keeps every field the change leaves alone.
    void setCnapFaults(const std::function<void(sim::CnapFaults &)> &change) {
        sim::CnapFaults faults = device().cnapFaults();
        change(faults);
        device().setCnapFaults(faults);
    }
    void setHttpFaults(const std::function<void(sim::HttpFaults &)> &change) {
        sim::HttpFaults faults = device().httpFaults();
        change(faults);
        device().setHttpFaults(faults);
    }

private:
    // One device, whose address uses host 10.
    sim::SimulatedNetwork network_{1, 10};
};

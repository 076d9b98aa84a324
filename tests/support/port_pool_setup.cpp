#include "ks_firmware_loader/src/cnap/udp_socket.h"
#include "tools/device_sim/src/loopback_block.h"

#include <gtest/gtest.h>

namespace {

// Each loopback block gets its own 100 pool ports, so two test runs never share one.
class PortPoolOnBlock : public ::testing::Environment {
public:
    void SetUp() override {
        const int offset = (sim::loopbackBlockNumber() - 1) * ks::UDPSocketPurse::kPortCount;
        ks::UDPSocketPurse::instance().moveTo(static_cast<quint16>(ks::UDPSocketPurse::kFirstPort + offset));
    }
};

const auto *const registered = ::testing::AddGlobalTestEnvironment(new PortPoolOnBlock);

} // namespace

#include "ks_firmware_loader/src/cnap/cnap_socket.h"

#include <QCoreApplication>

#include "cnap_marker.h"
#include "run_until_done.h"
#include "simulated_device_fixture.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;

namespace {

using CnapSocketLifetimeTest = SimulatedDeviceTest;

// The write is queued for the next turn of the loop; the socket is gone by then. The queued
// write must be dropped, not run on freed memory (AddressSanitizer reports it otherwise).
TEST_F(CnapSocketLifetimeTest, ASocketDestroyedInTheTurnOfItsSendDropsTheWrite) {
    auto socket = runUntilDone(ks::CNAPSocket::connect(address()));
    const quint16 port = socket->localPort();
    socket->send("#WHO[];");
    socket.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ks::UDPSocketPurse::instance().freePorts().back(), port);
    ASSERT_TRUE(testing_support::cnapMarkerArrived(device()));
    EXPECT_EQ(device().cnapRequests().size(), 1);
}

TEST_F(CnapSocketLifetimeTest, ACancelledWaitForAPortTakesNoneAfterwards) {
    std::vector<std::unique_ptr<ks::CNAPSocket>> all;
    for (int i = 0; i < ks::UDPSocketPurse::kPortCount; ++i) {
        all.push_back(runUntilDone(ks::CNAPSocket::connect(address())));
    }
    ks::CancelSource source;
    const ks::SocketOptions options{ks::RetryOptions{10, 20ms, 0.0, 1s}, source.get_token()};
    bool cancelled = false;
    auto waiting = [](ks::SocketOptions o, QHostAddress a, bool &flag) -> QCoro::Task<> {
        try {
            auto late = co_await ks::CNAPSocket::connect(a, o);
        } catch (const ks::CancelledException &) {
            flag = true;
        }
    }(options, address(), cancelled);
    // The ports come back right after the cancel, before the wait has ended.
    source.request_stop();
    all.clear();
    runUntilDone(std::move(waiting));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(ks::UDPSocketPurse::instance().freePorts().size(), 100u);
}

} // namespace

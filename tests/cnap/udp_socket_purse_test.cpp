#include "ks_firmware_loader/src/cnap/cnap_socket.h"
#include "tools/device_sim/src/loopback_block.h"
#include "ks_firmware_loader/src/cnap/udp_socket.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include "run_until_done.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;

namespace {

const QHostAddress target(sim::onBlock(QStringLiteral("127.0.1.200")));
const ks::SocketOptions fastRetry{ks::RetryOptions{10, 1ms, 0.25, 5ms}, ks::CancelToken()};

std::vector<std::unique_ptr<ks::CNAPSocket>> takeAllPorts() {
    std::vector<std::unique_ptr<ks::CNAPSocket>> sockets;
    for (int i = 0; i < ks::UDPSocketPurse::kPortCount; ++i) {
        sockets.push_back(runUntilDone(ks::CNAPSocket::connect(target)));
    }
    return sockets;
}

TEST(UdpSocketPurse, HandsOutTheHundredPortsFromTheFrontAndTakesThemBackAtTheEnd) {
    const auto &freePorts = ks::UDPSocketPurse::instance().freePorts();
    ASSERT_EQ(freePorts.size(), 100u);
    const quint16 first = freePorts.front();

    auto socket = runUntilDone(ks::CNAPSocket::connect(target));
    EXPECT_EQ(socket->localPort(), first);
    EXPECT_EQ(freePorts.size(), 99u);
    socket->close();
    EXPECT_EQ(freePorts.back(), first);
    EXPECT_EQ(freePorts.size(), 100u);

    // The released port is the last one handed out again.
    auto next = runUntilDone(ks::CNAPSocket::connect(target));
    EXPECT_NE(next->localPort(), first);
}

TEST(UdpSocketPurse, ThePoolIsTheHundredPortsFrom57243) {
    EXPECT_EQ(ks::UDPSocketPurse::kFirstPort, 57243);
    EXPECT_EQ(ks::UDPSocketPurse::kPortCount, 100);
}

TEST(UdpSocketPurse, EveryPortIsInTheRangeAndAnUnclosedSocketStillReturnsItsPort) {
    {
        auto sockets = takeAllPorts();
        std::set<quint16> ports;
        for (const auto &socket : sockets) {
            ports.insert(socket->localPort());
        }
        EXPECT_EQ(ports.size(), 100u);
        const quint16 first = ks::UDPSocketPurse::instance().firstPort();
        EXPECT_EQ(*ports.begin(), first);
        EXPECT_EQ(*ports.rbegin(), first + 99);
    }
    EXPECT_EQ(ks::UDPSocketPurse::instance().freePorts().size(), 100u);
}

TEST(UdpSocketPurse, TheHundredAndFirstWaitsInItsRetryUntilAPortComesBack) {
    auto sockets = takeAllPorts();
    const quint16 returned = sockets.front()->localPort();
    QTimer::singleShot(600ms, [&] { sockets.front()->close(); });

    QElapsedTimer clock;
    clock.start();
    auto late = runUntilDone(ks::CNAPSocket::connect(target));
    // Real waits: about 400 ms after the first refusal, about 800 ms after the second.
    EXPECT_EQ(late->localPort(), returned);
    EXPECT_GE(clock.elapsed(), 600);
    EXPECT_LT(clock.elapsed(), 2500);
}

TEST(UdpSocketPurse, AnExhaustedPoolFailsWithNoMorePortsAfterItsAttempts) {
    auto sockets = takeAllPorts();
    try {
        runUntilDone(ks::CNAPSocket::connect(target, fastRetry));
        FAIL() << "a port was handed out twice";
    } catch (const ks::Exception &failure) {
        EXPECT_EQ(failure.toString(), QStringLiteral("Exception: No more ports"));
    }
}

TEST(UdpSocketPurse, APortThatCannotBeBoundGoesToTheEndAndTheNextAttemptTakesAnother) {
    const quint16 blocked = ks::UDPSocketPurse::instance().freePorts().front();
    QUdpSocket squatter;
    ASSERT_TRUE(squatter.bind(QHostAddress::AnyIPv4, blocked, QUdpSocket::DontShareAddress));

    auto socket = runUntilDone(ks::CNAPSocket::connect(target, fastRetry));
    EXPECT_NE(socket->localPort(), blocked);
    EXPECT_EQ(ks::UDPSocketPurse::instance().freePorts().back(), blocked);
}

} // namespace

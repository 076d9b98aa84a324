/*
 * Tests for the pool of local UDP ports that CNAPSocket::connect draws from. The pool is a
 * singleton with a fixed range of 100 ports. Its free list hands ports out from the front and
 * takes them back at the back when a socket is closed or destroyed. When the list is empty,
 * callers wait through their retries and are served in the order they arrived. A cancelled caller
 * leaves the line, and a caller past its attempts fails with "No more ports". Several tests assert
 * a full pool at their start, so each test must give back every port it takes, which the vectors
 * of unique_ptr do on scope exit.
 */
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
// Short delays, so that a caller facing an exhausted pool fails within milliseconds; with the
// pool's own retries it would give up only after seconds.
const ks::SocketOptions fastRetry{ks::RetryOptions{10, 1ms, 0.25, 5ms}, ks::CancelToken()};
// Retries so far apart that only a port handed over ends the wait within a test's deadline.
constexpr ks::RetryOptions kHourlyRetry{3, std::chrono::minutes(30), 0, std::chrono::hours(1)};

// Empties the pool with kPortCount connects. The returned sockets hold every port until each is
// closed or destroyed.
std::vector<std::unique_ptr<ks::CNAPSocket>> takeAllPorts() {
    std::vector<std::unique_ptr<ks::CNAPSocket>> sockets;
    for (int i = 0; i < ks::UDPSocketPurse::kPortCount; ++i) {
        sockets.push_back(runUntilDone(ks::CNAPSocket::connect(target)));
    }
    return sockets;
}

TEST(UdpSocketPurse, HandsOutTheHundredPortsFromTheFrontAndTakesThemBackAtTheEnd) {
    const auto &freePorts = ks::UDPSocketPurse::instance().freePorts();
    // Depends on every earlier test having returned all of its ports.
    ASSERT_EQ(freePorts.size(), 100u);
    const quint16 first = freePorts.front();

    auto socket = runUntilDone(ks::CNAPSocket::connect(target));
    EXPECT_EQ(socket->localPort(), first);
    EXPECT_EQ(freePorts.size(), 99u);
    socket->close();
    // Close puts the port at the back, so the front holds the port that has been free the longest.
    EXPECT_EQ(freePorts.back(), first);
    EXPECT_EQ(freePorts.size(), 100u);

    // The released port is the last one handed out again.
    auto next = runUntilDone(ks::CNAPSocket::connect(target));
    // Connect takes from the front, and the released port sits behind the 99 others, so this
    // socket gets a different port.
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
        // 100 distinct ports from firstPort to firstPort + 99, that is 57243 to 57342 per the
        // constants checked above.
        EXPECT_EQ(ports.size(), 100u);
        const quint16 first = ks::UDPSocketPurse::instance().firstPort();
        EXPECT_EQ(*ports.begin(), first);
        EXPECT_EQ(*ports.rbegin(), first + 99);
    }
    // Leaving the scope destroys the sockets without close(), and the pool is full again.
    EXPECT_EQ(ks::UDPSocketPurse::instance().freePorts().size(), 100u);
}

// The port comes back after 600 ms, past the first retries of the pool's own, which give up only
// after seconds; the caller is still waiting then and takes it.
TEST(UdpSocketPurse, TheHundredAndFirstWaitsInItsRetryUntilAPortComesBack) {
    auto sockets = takeAllPorts();
    const quint16 returned = sockets.front()->localPort();
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<ks::CNAPSocket> late;
    // The lambda writes through a reference, so late stays null until connect has handed over a
    // socket.
    auto taking = [](std::unique_ptr<ks::CNAPSocket> &taken) -> QCoro::Task<> {
        taken = co_await ks::CNAPSocket::connect(target);
    }(late);
    bool waitingAtReturn = false;
    // Records whether the caller was still waiting at the moment the port comes back, and only
    // then frees it.
    QTimer::singleShot(600ms, [&] {
        waitingAtReturn = late == nullptr;
        sockets.front()->close();
    });

    runUntilDone(std::move(taking));
    EXPECT_TRUE(waitingAtReturn);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->localPort(), returned);
    // At least 600 ms shows the socket came from the port returned by the timer, not from a retry
    // that found a free port earlier.
    EXPECT_GE(clock.elapsed(), 600);
}

TEST(UdpSocketPurse, AnExhaustedPoolFailsWithNoMorePortsAfterItsAttempts) {
    auto sockets = takeAllPorts();
    try {
        // Every port is taken, so connect must throw once fastRetry runs out.
        runUntilDone(ks::CNAPSocket::connect(target, fastRetry));
        FAIL() << "a port was handed out twice";
    } catch (const ks::Exception &failure) {
        EXPECT_EQ(failure.toString(), QStringLiteral("Exception: No more ports"));
    }
}

TEST(UdpSocketPurse, APortThatCannotBeBoundGoesToTheEndAndTheNextAttemptTakesAnother) {
    const quint16 blocked = ks::UDPSocketPurse::instance().freePorts().front();
    QUdpSocket squatter;
    // DontShareAddress makes the pool's own bind on this port fail. The failed port moves to the
    // back of the free list and the next attempt takes the following one.
    ASSERT_TRUE(squatter.bind(QHostAddress::AnyIPv4, blocked, QUdpSocket::DontShareAddress));

    auto socket = runUntilDone(ks::CNAPSocket::connect(target, fastRetry));
    EXPECT_NE(socket->localPort(), blocked);
    EXPECT_EQ(ks::UDPSocketPurse::instance().freePorts().back(), blocked);
}

// Callers that wait in line for a port; whatever still waits is cancelled when the line goes.
class WaitingLine {
public:
    // Stopping the shared token here ends any join still waiting when a test finishes with the
    // pool empty.
    ~WaitingLine() { cancel_.request_stop(); }

    // Every join shares this object's token, so cancel() withdraws all of them at once.
    QCoro::Task<std::unique_ptr<ks::CNAPSocket>> join() {
        const ks::SocketOptions options{kHourlyRetry, cancel_.get_token()};
        return ks::CNAPSocket::connect(target, options);
    }

    void cancel() { cancel_.request_stop(); }

private:
    ks::CancelSource cancel_;
};

TEST(UdpSocketPurse, AFreedPortGoesAtOnceToTheCallerThatHasWaitedLongest) {
    auto sockets = takeAllPorts();
    WaitingLine line;
    auto first = line.join();
    auto second = line.join();
    const quint16 freed = sockets[5]->localPort();
    sockets[5]->close();
    // With callers waiting, close leaves the free list empty, because the port goes to a caller
    // instead of being queued.
    ASSERT_TRUE(ks::UDPSocketPurse::instance().freePorts().empty()) << "the freed port waits for a retry";

    const auto firstSocket = runUntilDone(std::move(first));
    EXPECT_EQ(firstSocket->localPort(), freed);
    // One freed port serves one caller; the second stays in line.
    EXPECT_FALSE(second.isReady());

    const quint16 freedNext = sockets[7]->localPort();
    sockets[7]->close();
    const auto secondSocket = runUntilDone(std::move(second));
    EXPECT_EQ(secondSocket->localPort(), freedNext);
    // Both freed ports went to waiters and none reached the free list.
    EXPECT_TRUE(ks::UDPSocketPurse::instance().freePorts().empty());
}

TEST(UdpSocketPurse, ACallerPastItsAttemptsFailsWithNoMorePortsWhileOthersWaitInLine) {
    auto sockets = takeAllPorts();
    WaitingLine line;
    auto waiting = line.join();
    try {
        // A fastRetry caller gives up while a kHourlyRetry caller still waits, and its failure
        // does not disturb the waiter.
        runUntilDone(ks::CNAPSocket::connect(target, fastRetry));
        FAIL() << "a port was handed out twice";
    } catch (const ks::Exception &failure) {
        EXPECT_EQ(failure.toString(), QStringLiteral("Exception: No more ports"));
    }

    const quint16 freed = sockets.front()->localPort();
    sockets.front()->close();
    EXPECT_EQ(runUntilDone(std::move(waiting))->localPort(), freed);
}

TEST(UdpSocketPurse, ACancelledCallerLeavesTheLineAndTakesNoPort) {
    auto sockets = takeAllPorts();
    WaitingLine cancelled;
    WaitingLine staying;
    auto leaving = cancelled.join();
    auto waiting = staying.join();
    cancelled.cancel();
    // Cancelling the token makes the waiting connect throw CancelledException.
    EXPECT_THROW(runUntilDone(std::move(leaving)), ks::CancelledException);

    const quint16 freed = sockets.front()->localPort();
    sockets.front()->close();
    const auto handed = runUntilDone(std::move(waiting));
    // The freed port skips the cancelled caller and goes to the one still in line.
    EXPECT_EQ(handed->localPort(), freed);
    sockets.back()->close();
    // No one waits now, so this close returns its port to the free list, which then holds exactly
    // 1 port.
    EXPECT_EQ(ks::UDPSocketPurse::instance().freePorts().size(), 1u);
}

} // namespace

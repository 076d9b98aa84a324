/*
 * Tests the simulated device's answers to UDP queries on port 7262, sent by a client socket to the
 * device address. The fixture starts the device before each test. The tests compare reply bytes
 * and sender addresses, and check that the device keeps every request payload in arrival order.
 * Faults set through setCnapFaults change how many tab-separated pieces the WHO reply has, which
 * address sends it, and whether an extra "BOGUS" reply from another address arrives first.
 */
#include "tools/device_sim/src/simulated_device.h"
#include "tools/device_sim/src/loopback_block.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include "wait_until.h"

using testing_support::waitUntil;

namespace {

// The device's own address, and a second address that faults use as the sender of replies.
const QHostAddress deviceAddress{sim::onBlock(QStringLiteral("127.0.1.201"))};
const QHostAddress otherAddress{sim::onBlock(QStringLiteral("127.0.1.202"))};

class CnapClient {
public:
    // Port 0 lets the system choose a free local port.
    CnapClient() { socket_.bind(QHostAddress::AnyIPv4, 0); }

    QNetworkDatagram ask(const QByteArray &query) {
        socket_.writeDatagram(query, deviceAddress, 7262);
        return next();
    }

    // Returns a default datagram with empty data if nothing arrives before waitUntil gives up, so
    // a missing reply fails the comparison instead of hanging.
    QNetworkDatagram next() {
        if (!waitUntil([this] { return socket_.hasPendingDatagrams(); })) {
            return {};
        }
        return socket_.receiveDatagram();
    }

private:
    QUdpSocket socket_;
};

class CnapResponderTest : public testing::Test {
protected:
    void SetUp() override { device.start(); }

    sim::SimulatedDevice device{deviceAddress};
    CnapClient client;
};

TEST_F(CnapResponderTest, AnswersWhoWithSevenTabSeparatedPiecesAndCfgWithTwoBlankSeparatedOnes) {
    const QNetworkDatagram who = client.ask("#WHO[];");
    const QNetworkDatagram cfg = client.ask("#CFG[G0];");

    EXPECT_EQ(who.data(), "KS\t1\t00:1A:2B:0C:00:01\tKS-SIM\t2.14.3\t1.7\tSim-Device-1");
    EXPECT_EQ(who.senderAddress(), deviceAddress);
    EXPECT_EQ(cfg.data(), "1234 0a1b");
    // ASSERT rather than EXPECT, so the at() calls below never index past the end.
    ASSERT_EQ(device.cnapRequests().size(), 2);
    EXPECT_EQ(device.cnapRequests().at(0).payload, "#WHO[];");
    EXPECT_EQ(device.cnapRequests().at(1).payload, "#CFG[G0];");
}

TEST_F(CnapResponderTest, FaultsGiveSixPiecesFromAnotherAddress) {
    sim::CnapFaults faults;
    faults.whoPieceCount = 6;
    faults.replyFromOtherAddress = otherAddress;
    device.setCnapFaults(faults);

    const QNetworkDatagram who = client.ask("#WHO[];");

    EXPECT_EQ(who.data().split('\t').size(), 6);
    EXPECT_EQ(who.senderAddress(), otherAddress);
}

TEST_F(CnapResponderTest, ExtraReplyFromTheOtherAddressArrivesBeforeTheRealOne) {
    sim::CnapFaults faults;
    faults.replyFromOtherAddress = otherAddress;
    faults.extraReplyFromOtherAddressFirst = true;
    device.setCnapFaults(faults);

    // ask returns whichever reply comes first, here the extra one; next then picks up the real
    // reply.
    const QNetworkDatagram bogus = client.ask("#CFG[G0];");
    const QNetworkDatagram real = client.next();

    EXPECT_EQ(bogus.data(), "BOGUS");
    EXPECT_EQ(bogus.senderAddress(), otherAddress);
    EXPECT_EQ(real.data(), "1234 0a1b");
    EXPECT_EQ(real.senderAddress(), deviceAddress);
}

} // namespace

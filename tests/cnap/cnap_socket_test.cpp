/*
 * Drives CNAPSocket against the simulated device from the fixture. A socket is taken from the
 * pooled ports, and getDevice then sends #WHO[]; and #CFG[G0]; and builds the device from both
 * replies. Faults set on the simulated device cover malformed and silent replies, and the
 * fall-back from a failed cfg query to the information web page. Other tests check that two sends
 * merge into one datagram, that replies from other addresses are ignored, and that a closed socket
 * returns its port.
 */
#include "ks_firmware_loader/src/cnap/cnap_socket.h"
#include "tools/device_sim/src/loopback_block.h"

#include "ks_firmware_loader/src/async/stream_wait.h"

#include <QElapsedTimer>

#include "application_proxy.h"
#include "cnap_marker.h"
#include "run_until_done.h"
#include "simulated_device_fixture.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;

namespace {

// The simulated device answers from this thread's loop, which a loaded machine can hold up past a
// shrunk limit: its answers are waited for as long as the program does, and only waits that
// nothing ends are cut short.
const ks::CnapTimeouts fast{200ms, ks::HttpTimeouts{300ms, 500ms}};

// Adds a one-call identification: connect, then getDevice, each run to its end, with default
// timeouts unless a test passes shrunk ones.
class CnapSocketTest : public SimulatedDeviceTest {
protected:
    ks::KSDevicePtr identify(ks::CnapTimeouts timeouts = {}) {
        auto socket = runUntilDone(ks::CNAPSocket::connect(address()));
        return runUntilDone(socket->getDevice(timeouts));
    }
};

// The expected text keeps the identity's type but lower-cases its MAC. The who-request must come
// from the socket's own local port, which lies in the pool's 100 ports starting at firstPort.
TEST_F(CnapSocketTest, IdentifiesADeviceWithWhoThenCfgFromThePooledPort) {
    sim::DeviceIdentity identity = device().identity();
    identity.mac = QStringLiteral("00:1A:2B:0C:00:AB");
    identity.type = QStringLiteral("KS-Amp");
    device().setIdentity(identity);

    auto socket = runUntilDone(ks::CNAPSocket::connect(address()));
    const ks::KSDevicePtr found = runUntilDone(socket->getDevice());

    EXPECT_EQ(found->toString(), sim::onBlock(QStringLiteral("[127.0.1.10 (IPv4), 00:1a:2b:0c:00:ab, 1234, 0a1b, 2.14.3, KS-Amp, "
                                                "Sim-Device-10]")));
    EXPECT_EQ(found->caclVer, identity.caclVer);
    const auto &requests = device().cnapRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].payload, QByteArray("#WHO[];"));
    EXPECT_EQ(requests[1].payload, QByteArray("#CFG[G0];"));
    EXPECT_EQ(requests[0].senderPort, socket->localPort());
    EXPECT_GE(socket->localPort(), ks::UDPSocketPurse::instance().firstPort());
    EXPECT_LE(socket->localPort(), ks::UDPSocketPurse::instance().firstPort() + 99);
}

// With an unreachable application-wide proxy set for this test's scope, both queries still reach
// the device, so pooled sockets ignore the application proxy.
TEST_F(CnapSocketTest, PooledSocketsGoStraightToTheDeviceWhateverProxyTheApplicationSets) {
    const testing_support::ApplicationProxy proxy(testing_support::ApplicationProxy::unreachable());
    const ks::KSDevicePtr found = identify();
    EXPECT_EQ(found->ip, address());
    EXPECT_EQ(device().cnapRequests().size(), 2);
}

// The simulated device answers with six and then eight pieces; each must fail with the malformed
// message, which quotes the reply starting with its first two pieces.
TEST_F(CnapSocketTest, AWhoReplyWithTheWrongNumberOfPiecesIsMalformed) {
    for (const int pieces : {6, 8}) {
        setCnapFaults([&](sim::CnapFaults &faults) { faults.whoPieceCount = pieces; });
        try {
            identify();
            ADD_FAILURE() << pieces << " pieces parsed";
        } catch (const ks::KSDeviceException &malformed) {
            EXPECT_TRUE(malformed.message().startsWith(QStringLiteral("Received data malformed: KS\t1\t"))) << pieces;
        }
    }
}

// The default query wait is 3 s; with the 200 ms from fast, a silent device must time out after no
// less than 190 ms (slack for the clock), and the timeout's message is the device address alone.
TEST_F(CnapSocketTest, ASilentAddressTimesOutAfterItsQueryWaitWithItsAddress) {
    EXPECT_EQ(ks::CnapTimeouts().query, 3s);
    setCnapFaults([](sim::CnapFaults &faults) { faults.silent = true; });
    QElapsedTimer clock;
    clock.start();
    try {
        identify(fast);
        FAIL() << "a silent device answered";
    } catch (const ks::TimeoutException &timeout) {
        EXPECT_EQ(timeout.message(), sim::onBlock(QStringLiteral("127.0.1.10")));
    }
    EXPECT_GE(clock.elapsed(), 190);
}

// One row of the fall-back table: faults for each protocol, the version the simulated information
// page shows (none for no version), the expected cfg fields, and optional timeouts.
struct CfgFallbackCase {
    const char *name;
    std::function<void(sim::CnapFaults &)> cnap;
    std::function<void(sim::HttpFaults &)> http;
    std::optional<QString> infoPageVersion;
    std::optional<QString> cfgVer;
    std::optional<QString> hwdevtype;
    ks::CnapTimeouts timeouts = {};
};

// When #CFG fails (silent or MISPARSE), the version is read from the information page and printed
// as four hex digits, with no hwdevtype. When the page has no version, refuses, answers 500 or
// stalls, both fields stay null. Identification still succeeds with the who-reply's name in every
// case. Only the stall case shortens the exchange limit, to 500 ms.
TEST_F(CnapSocketTest, AFailedCfgFallsBackToTheInformationPageThenToNothing) {
    const auto noHttpFault = [](sim::HttpFaults &) {};
    const CfgFallbackCase cases[] = {
        {"cfg answered", [](sim::CnapFaults &) {}, noHttpFault, QStringLiteral("12"), QStringLiteral("1234"),
         QStringLiteral("0a1b")},
        {"cfg silent, page says 12", [](sim::CnapFaults &f) { f.cfgSilent = true; }, noHttpFault, QStringLiteral("12"),
         QStringLiteral("000c"), std::nullopt},
        {"misparse, page says 32775", [](sim::CnapFaults &f) { f.misparse = true; }, noHttpFault,
         QStringLiteral("32775"), QStringLiteral("8007"), std::nullopt},
        {"cfg silent, page without version", [](sim::CnapFaults &f) { f.cfgSilent = true; }, noHttpFault, std::nullopt,
         std::nullopt, std::nullopt},
        {"cfg silent, web refused", [](sim::CnapFaults &f) { f.cfgSilent = true; },
         [](sim::HttpFaults &f) { f.refuseConnections = true; }, QStringLiteral("12"), std::nullopt, std::nullopt},
        {"cfg silent, page 500", [](sim::CnapFaults &f) { f.cfgSilent = true; },
         [](sim::HttpFaults &f) { f.statusOverride = 500; }, QStringLiteral("12"), std::nullopt, std::nullopt},
        {"cfg silent, web stalls", [](sim::CnapFaults &f) { f.cfgSilent = true; },
         [](sim::HttpFaults &f) { f.acceptAndNeverAnswer = true; }, QStringLiteral("12"), std::nullopt, std::nullopt,
         ks::CnapTimeouts{ks::CnapTimeouts().query, ks::HttpTimeouts{ks::HttpTimeouts::kConnect, 500ms}}},
    };
    for (const auto &c : cases) {
        // Both fault sets are reset first so that one row's faults do not carry into the next; the
        // row's own faults are applied after.
        device().setCnapFaults({});
        device().setHttpFaults({});
        setCnapFaults(c.cnap);
        setHttpFaults(c.http);
        sim::DeviceIdentity identity = device().identity();
        identity.infoCfgVersion = c.infoPageVersion;
        device().setIdentity(identity);

        const ks::KSDevicePtr found = identify(c.timeouts);
        EXPECT_EQ(found->cfgVer, c.cfgVer) << c.name;
        EXPECT_EQ(found->hwdevtype, c.hwdevtype) << c.name;
        EXPECT_EQ(found->name, QStringLiteral("Sim-Device-10")) << c.name;
    }
}

// Two sends before the write happens become one datagram: the device records a single request
// holding both queries back to back. The nextEvent wait gives the loop a turn to write and answer.
TEST_F(CnapSocketTest, TwoSendsBeforeTheSocketWritesMakeOneDatagram) {
    auto socket = runUntilDone(ks::CNAPSocket::connect(address()));
    socket->send("#WHO[];");
    socket->send("#CFG[G0];");
    auto answer = ks::nextEvent(socket->stream(), 1s, QString());
    runUntilDone(std::move(answer));

    ASSERT_EQ(device().cnapRequests().size(), 1);
    EXPECT_EQ(device().cnapRequests()[0].payload, QByteArray("#WHO[];#CFG[G0];"));
}

// A reply from another address is dropped. With only such replies, identification times out; with
// an impostor's reply arriving first and the real one after, the real device's name is returned.
TEST_F(CnapSocketTest, RepliesFromAnotherAddressAreIgnored) {
    setCnapFaults(
        [](sim::CnapFaults &faults) { faults.replyFromOtherAddress = QHostAddress(sim::onBlock(QStringLiteral("127.0.1.99"))); });
    EXPECT_THROW(identify(fast), ks::TimeoutException);

    setCnapFaults([](sim::CnapFaults &faults) {
        faults.replyFromOtherAddress.reset();
        faults.extraReplyFromOtherAddressFirst = true;
        faults.extraReplyPayload = "KS\t1\t00:00:00:00:00:99\tFAKE\t0\t0\tImpostor";
    });
    EXPECT_EQ(identify()->name, QStringLiteral("Sim-Device-10"));
}

// With each reply delayed 100 ms, the second sendRcv must get the cfg payload, not be handed the
// who answer.
TEST_F(CnapSocketTest, ASecondQueryGetsItsOwnAnswerAfterADelayedOne) {
    setCnapFaults([](sim::CnapFaults &faults) { faults.replyDelay = 100ms; });
    auto socket = runUntilDone(ks::CNAPSocket::connect(address()));
    const auto who = runUntilDone(socket->sendRcv(ks::CNAPQueryType::who, 1s));
    const auto cfg = runUntilDone(socket->sendRcv(ks::CNAPQueryType::cfg, 1s));
    EXPECT_TRUE(who.data.startsWith("KS\t"));
    EXPECT_EQ(cfg.data, QByteArray("1234 0a1b"));
}

// After close, the port is back at the end of the pool's free list. Once the marker has arrived,
// the device has recorded only one request, so the closed socket's send never reached it.
TEST_F(CnapSocketTest, AClosedSocketReturnsItsPortAndSendsNothing) {
    auto socket = runUntilDone(ks::CNAPSocket::connect(address()));
    const quint16 port = socket->localPort();
    socket->close();
    socket->send("#WHO[];");
    EXPECT_EQ(ks::UDPSocketPurse::instance().freePorts().back(), port);
    ASSERT_TRUE(testing_support::cnapMarkerArrived(device()));
    EXPECT_EQ(device().cnapRequests().size(), 1);
}

} // namespace

/*
 * Tests the simulated device's HTTP server over raw TCP on port 80, using a client that writes
 * bytes exactly as given and reads until the server closes. The device records each complete
 * request with its raw head, parsed headers and body, and the tests compare these with what was
 * sent. setRoute adds pages. HttpFaults set through setHttpFaults reshape the answer: body
 * framing, truncation, a non-HTTP reply, a delay and per-byte trickling, or refusing, silently
 * holding or never accepting connections. A fresh client is used whenever a new connection is
 * needed, because each answer ends with the server closing.
 */
#include "tools/device_sim/src/simulated_device.h"
#include "tools/device_sim/src/loopback_block.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <functional>

#include <gtest/gtest.h>

#include "wait_until.h"

using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

const QHostAddress deviceAddress{sim::onBlock(QStringLiteral("127.0.1.203"))};

const QByteArray updateBody = "BLFirmwareEnableUpdate=1&enablefw=on&BLFirmwareUpdateKey=mirtavo";
// The head ends with the CRLF of the Content-Length line but not with the blank line, so it
// matches the recorded rawHead; each test adds "\r\n" before the body.
const QByteArray updateHead = sim::onBlock(QByteArray("POST /update.cgi HTTP/1.1\r\n"
                                                      "Host: 127.0.1.203\r\n"
                                                      "Content-Type: application/x-www-form-urlencoded\r\n"
                                                      "Content-Length: ")) +
                              QByteArray::number(updateBody.size()) + "\r\n";

// A client that writes exactly the bytes it is given.
class RawHttpClient {
public:
    bool connectToDevice(std::chrono::milliseconds timeout = 2000ms) {
        socket_.connectToHost(deviceAddress, 80);
        // A refused or hanging connect also ends the wait, and the result is read from the socket
        // state afterwards.
        waitUntil([this] { return socket_.state() != QAbstractSocket::ConnectingState; }, timeout);
        return socket_.state() == QAbstractSocket::ConnectedState;
    }

    void write(const QByteArray &bytes) {
        socket_.write(bytes);
        // Flushing sends the bytes before the test goes on to wait or to write again.
        socket_.flush();
    }

    // Everything the server sent until it closed the connection.
    QByteArray response() {
        // The 10 s limit allows for slow trickled answers; the wait's result is ignored, so a
        // server that never closes yields whatever had arrived by then.
        waitUntil([this] { return socket_.state() == QAbstractSocket::UnconnectedState; }, 10s);
        return socket_.readAll();
    }

    QTcpSocket &socket() { return socket_; }

private:
    QTcpSocket socket_;
};

class WebServerTest : public testing::Test {
protected:
    void SetUp() override { device.start(); }

    sim::SimulatedDevice device{deviceAddress};
    RawHttpClient client;
};

TEST_F(WebServerTest, TriggerIsAnsweredWithRedirectAndItsHeadIsRecordedAsSent) {
    ASSERT_TRUE(client.connectToDevice());
    client.write(updateHead + "\r\n" + updateBody);

    const QByteArray response = client.response();

    EXPECT_TRUE(response.startsWith("HTTP/1.1 302 Found\r\n"));
    EXPECT_TRUE(response.contains("\r\nlocation: /cfg/resetbl.htm\r\n"));
    EXPECT_TRUE(response.contains("\r\nConnection: close\r\n"));
    // Content-Type is header index 1 because Host comes first in updateHead.
    ASSERT_EQ(device.httpRequests().size(), 1);
    const sim::RecordedHttpRequest &request = device.httpRequests().first();
    EXPECT_EQ(request.rawHead, updateHead);
    EXPECT_EQ(request.headers.at(1).first, "Content-Type");
    EXPECT_EQ(request.body, updateBody);
}

TEST_F(WebServerTest, RequestSplitOverTwoWritesIsAnsweredOnceComplete) {
    ASSERT_TRUE(client.connectToDevice());
    // Only the first 20 body bytes are sent, so the declared Content-Length is not yet reached and
    // nothing may be recorded.
    client.write(updateHead + "\r\n" + updateBody.left(20));
    // A condition that is never true turns the wait into a plain 100 ms pause while events are
    // processed.
    waitUntil([] { return false; }, 100ms);
    EXPECT_TRUE(device.httpRequests().isEmpty());

    client.write(updateBody.mid(20));

    // The rest of the body completes the request, which is then answered once and recorded once
    // with the whole body.
    EXPECT_TRUE(client.response().startsWith("HTTP/1.1 302 "));
    ASSERT_EQ(device.httpRequests().size(), 1);
    EXPECT_EQ(device.httpRequests().first().body, updateBody);
}

TEST_F(WebServerTest, InfoPageCarriesTheConfigurationVersion) {
    ASSERT_TRUE(client.connectToDevice());
    client.write(sim::onBlock(QByteArray("GET /cfg/info.htm HTTP/1.1\r\nHost: 127.0.1.203\r\n\r\n")));

    const QByteArray response = client.response();

    EXPECT_TRUE(response.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(response.contains("CfgVersion = \"4660\""));
}

TEST_F(WebServerTest, ARequestWithoutHostIsRefusedAndPathsAreMatchedDecoded) {
    // The route is registered with a decoded path containing a space, while the requests below
    // send it percent-encoded with a query string.
    device.webServer().setRoute("GET", "/cfg/a b.htm", [](const sim::RecordedHttpRequest &) {
        return sim::HttpResponse{200, {}, {}, "found"};
    });
    ASSERT_TRUE(client.connectToDevice());
    // There is no Host header, so the server answers 400 even though the path would match.
    client.write("GET /cfg/a%20b.htm?x HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(client.response().startsWith("HTTP/1.1 400 Bad Request\r\n"));

    RawHttpClient withHost;
    ASSERT_TRUE(withHost.connectToDevice());
    withHost.write(sim::onBlock(QByteArray("GET /cfg/a%20b.htm?x HTTP/1.1\r\nHost: 127.0.1.203\r\n\r\n")));
    // With Host present, "%20" is decoded and "?x" plays no part in matching, so the request
    // reaches the route that answers "found".
    EXPECT_TRUE(withHost.response().endsWith("\r\n\r\nfound"));
}

TEST_F(WebServerTest, FaultsShapeHowTheAnswerGoesOut) {
    device.webServer().setRoute("GET", "/page", [](const sim::RecordedHttpRequest &) {
        return sim::HttpResponse{200, {}, {}, "0123456789abcdefXYZ"};
    });
    const QByteArray request = sim::onBlock(QByteArray("GET /page HTTP/1.1\r\nHost: 127.0.1.203\r\n\r\n"));
    const QByteArray head = "HTTP/1.1 200 OK\r\n";
    struct Case {
        const char *name;
        std::function<void(sim::HttpFaults &)> fault;
        QByteArray expected;
    };
    // Each case sets one fault on an otherwise default HttpFaults and gives the exact bytes
    // expected before the close. For chunked, the 19-byte body goes out as a 16-byte chunk (hex
    // 10) with an extension, then a 3-byte chunk, then a trailer. With cutBodyAfter 4 the head
    // still declares 19 bytes, but only "0123" is sent.
    const Case cases[] = {
        {"chunked", [](sim::HttpFaults &f) { f.framing = sim::BodyFraming::chunked; },
         head + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                "10;first\r\n0123456789abcdef\r\n3\r\nXYZ\r\n0\r\nX-Checksum: none\r\n\r\n"},
        {"to the close", [](sim::HttpFaults &f) { f.framing = sim::BodyFraming::toClose; },
         head + "Connection: close\r\n\r\n0123456789abcdefXYZ"},
        {"cut short", [](sim::HttpFaults &f) { f.cutBodyAfter = 4; },
         head + "Content-Length: 19\r\nConnection: close\r\n\r\n0123"},
        {"not HTTP", [](sim::HttpFaults &f) { f.rawAnswer = "SSH-2.0-x\r\n"; }, "SSH-2.0-x\r\n"},
        {"trickled", [](sim::HttpFaults &f) { f.trickleInterval = 1ms; },
         head + "Content-Length: 19\r\nConnection: close\r\n\r\n0123456789abcdefXYZ"},
    };
    for (const Case &c : cases) {
        sim::HttpFaults faults;
        c.fault(faults);
        // setHttpFaults replaces the whole set, so no case inherits the fault of the case before
        // it.
        device.setHttpFaults(faults);
        RawHttpClient one;
        ASSERT_TRUE(one.connectToDevice()) << c.name;
        one.write(request);
        EXPECT_EQ(one.response(), c.expected) << c.name;
    }
}

// The delay comes before the first byte and the interval before each further one; neither is cut
// short, however long the machine takes.
TEST_F(WebServerTest, TrickledAndDelayedAnswersTakeTheirTime) {
    sim::HttpFaults faults;
    faults.answerDelay = 200ms;
    faults.trickleInterval = 100ms;
    faults.rawAnswer = "abc";
    device.setHttpFaults(faults);
    ASSERT_TRUE(client.connectToDevice());
    QElapsedTimer clock;
    clock.start();
    client.write(sim::onBlock(QByteArray("GET / HTTP/1.1\r\nHost: 127.0.1.203\r\n\r\n")));

    // The first byte must not arrive before answerDelay, which is checked as soon as any data is
    // there.
    ASSERT_TRUE(waitUntil([this] { return client.socket().bytesAvailable() > 0; }, 10s));
    EXPECT_GE(clock.elapsed(), 200);
    EXPECT_EQ(client.response(), "abc");
    // With three bytes, the interval comes before the second and the third, so 2 × 100 ms is added
    // to the 200 ms delay.
    EXPECT_GE(clock.elapsed(), 200 + 2 * 100);
}

TEST_F(WebServerTest, RefusingDeviceRefusesConnectionsUntilTheFaultIsCleared) {
    sim::HttpFaults faults;
    faults.refuseConnections = true;
    device.setHttpFaults(faults);

    EXPECT_FALSE(client.connectToDevice());
    EXPECT_EQ(client.socket().error(), QAbstractSocket::ConnectionRefusedError);

    // An empty HttpFaults clears the refusal; a new client is needed because the first one's
    // connect has already failed.
    device.setHttpFaults({});
    RawHttpClient later;
    EXPECT_TRUE(later.connectToDevice());
}

TEST_F(WebServerTest, SilentDeviceRecordsTheRequestButNeverAnswers) {
    sim::HttpFaults faults;
    faults.acceptAndNeverAnswer = true;
    device.setHttpFaults(faults);
    ASSERT_TRUE(client.connectToDevice());

    client.write(sim::onBlock(QByteArray("GET / HTTP/1.1\r\nHost: 127.0.1.203\r\n\r\n")));

    EXPECT_TRUE(waitUntil([this] { return device.httpRequests().size() == 1; }));
    // Nothing arrives within 300 ms, yet the connection stays open, unlike a refused or closed
    // connection.
    EXPECT_FALSE(waitUntil([this] { return client.socket().bytesAvailable() > 0; }, 300ms));
    EXPECT_EQ(client.socket().state(), QAbstractSocket::ConnectedState);
}

TEST_F(WebServerTest, NonAcceptingDeviceLetsConnectsHang) {
    sim::HttpFaults faults;
    faults.noAccept = true;
    device.setHttpFaults(faults);

    // The connect is neither accepted nor refused, so after the 1500 ms wait the socket is still
    // connecting.
    EXPECT_FALSE(client.connectToDevice(1500ms));
    EXPECT_EQ(client.socket().state(), QAbstractSocket::ConnectingState);
}

} // namespace

/*
 * Tests HttpExchange::send against the simulated device's web server. Each exchange is timed, and
 * its response or failure is captured in an Outcome, so cases can compare the failure's dynamic
 * type and text. The cases cover the three body framings, the raw request head, and how the
 * connect limit differs from the whole-answer limit. They also check failures that end without any
 * limit, cancelling with release of descriptors, many exchanges without extra threads, and the
 * rejection of hosts and headers before any connection. Descriptor and thread counts are read from
 * /proc, so those checks need Linux.
 */
#include "ks_firmware_loader/src/http/device_url.h"
#include "ks_firmware_loader/src/http/http_errors.h"
#include "ks_firmware_loader/src/http/http_exchange.h"
#include "ks_firmware_loader/src/http/http_methods.h"
#include "tools/device_sim/src/loopback_block.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "wait_until.h"
#include "run_until_done.h"
#include "simulated_device_fixture.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;

namespace {

// Served for /cfg/info.htm: 60 filler bytes, then a script holding the version 4660, which the
// concurrency test expects back from the version reader.
const QByteArray infoPage = QByteArray(60, 'x') + R"(<script>var CfgVersion = "4660";</script>)";

// Open file descriptors of this process, sockets of both ends included.
qsizetype openDescriptors() { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot).size(); }

// Reads the number after "Threads:" in /proc/self/status; gives -1 when no such line is read.
int threadCount() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:")) {
            return line.mid(8).trimmed().toInt();
        }
    }
    return -1;
}

// A null kind gives an empty name, so a success is compared as an empty string against the
// expected type name.
std::string kindName(const std::type_info *kind) { return kind ? kind->name() : std::string(); }

// Result of one timed exchange: either response is set, or kind and text describe the caught
// failure; milliseconds covers the whole call in both cases.
struct Outcome {
    std::optional<ks::HttpResponse> response;
    // The failure's dynamic type name and text form.
    const std::type_info *kind = nullptr;
    QString text;
    qint64 milliseconds = 0;
};

class HttpExchangeTest : public SimulatedDeviceTest {
protected:
    // Every test here can read /cfg/info.htm, served with status 200 as HTML holding infoPage.
    void SetUp() override {
        SimulatedDeviceTest::SetUp();
        device().webServer().setRoute("GET", "/cfg/info.htm", [](const sim::RecordedHttpRequest &) {
            return sim::HttpResponse{200, {}, {{"Content-Type", "text/html"}}, infoPage};
        });
    }

    // A GET with no headers and no body to the given path on the simulated device.
    ks::HttpRequest get(const QString &path) const { return {"GET", ks::deviceUrl(address(), path), {}, {}}; }

    // Exceptions derived from the library's Exception base are recorded in the outcome; any other
    // exception passes through to the test.
    Outcome exchange(const ks::HttpRequest &request, const ks::HttpRequestOptions &options) {
        Outcome outcome;
        QElapsedTimer clock;
        clock.start();
        try {
            outcome.response = runUntilDone(ks::HttpExchange::send(request, options));
        } catch (const ks::Exception &failure) {
            outcome.kind = &typeid(failure);
            outcome.text = failure.toString();
        }
        outcome.milliseconds = clock.elapsed();
        return outcome;
    }
};

// Each framing (by length, chunked, until close) is served at once and trickled at 1 ms intervals,
// with 300 ms connect and 3 s exchange limits. The body must arrive whole, and the header lookup
// by lower-case name must find the server's Content-Type.
TEST_F(HttpExchangeTest, ReadsTheBodyByLengthInChunksAndUpToTheClose) {
    for (const sim::BodyFraming framing :
         {sim::BodyFraming::contentLength, sim::BodyFraming::chunked, sim::BodyFraming::toClose}) {
        for (const auto interval : {0ms, 1ms}) {
            setHttpFaults([&](sim::HttpFaults &f) {
                f.framing = framing;
                f.trickleInterval = interval;
            });
            const Outcome outcome = exchange(get(QStringLiteral("/cfg/info.htm")), {{300ms, 3000ms}, {}});
            ASSERT_TRUE(outcome.response) << static_cast<int>(framing) << outcome.text.toStdString();
            EXPECT_EQ(outcome.response->status, 200);
            EXPECT_EQ(outcome.response->body, infoPage);
            EXPECT_EQ(outcome.response->header("content-type"), std::optional<QByteArray>("text/html"));
        }
    }
}

// The recorded head shows the blank in the path percent-encoded, the query kept, Host first, then
// the given headers in their order and letter case. A caller's own lower-case host header takes
// the added one's place, leaving one header in all.
TEST_F(HttpExchangeTest, SendsExactlyTheGivenHeadersInTheirLetterCaseAndHost) {
    ks::HttpRequest request = get(QStringLiteral("/cfg/a b.htm"));
    request.url.setQuery(QStringLiteral("save"));
    request.headers = {{"X-Mixed-Case", "One"}, {"accept", "*/*"}};
    exchange(request, {});

    ASSERT_EQ(device().httpRequests().size(), 1);
    EXPECT_EQ(device().httpRequests()[0].rawHead, sim::onBlock(QByteArray("GET /cfg/a%20b.htm?save HTTP/1.1\r\n"
                                                                          "Host: 127.0.1.10\r\n"
                                                                          "X-Mixed-Case: One\r\n"
                                                                          "accept: */*\r\n")));

    request.headers = {{"host", address().toString().toLatin1()}};
    exchange(request, {});
    EXPECT_EQ(device().httpRequests()[1].headers.size(), 1);
}

struct FailureCase {
    const char *name;
    std::function<void(sim::HttpFaults &)> fault;
    QString failure;
    const std::type_info *kind;
    qint64 atLeastMs = 0;
};

// Limits are 100 ms to connect and 600 ms for the whole exchange. A trickling or silent server
// connects in time and then fails the whole-answer limit after at least 600 ms. A listener that
// never accepts fails as a connect timeout, with its own type, after at least 100 ms.
TEST_F(HttpExchangeTest, ConnectTimeOutEndsWithTheConnectionAndTheExchangeLimitCoversTheWholeAnswer) {
    using sim::HttpFaults;
    const QString timedOut = QStringLiteral("TimeoutException: Answer not complete within the time limit");
    const FailureCase cases[] = {
        {"trickling page", [](HttpFaults &f) { f.trickleInterval = 40ms; }, timedOut, &typeid(ks::HttpTimeoutError), 600},
        {"silent listener", [](HttpFaults &f) { f.acceptAndNeverAnswer = true; }, timedOut,
         &typeid(ks::HttpTimeoutError), 600},
        {"not accepting", [](HttpFaults &f) { f.noAccept = true; },
         QStringLiteral("TimeoutException: Connection timed out"), &typeid(ks::HttpConnectTimeoutError), 100},
    };
    for (const FailureCase &c : cases) {
        device().setHttpFaults({});
        setHttpFaults(c.fault);
        const Outcome outcome = exchange(get(QStringLiteral("/cfg/info.htm")), {{100ms, 600ms}, {}});
        EXPECT_EQ(outcome.text, c.failure) << c.name;
        EXPECT_EQ(kindName(outcome.kind), kindName(c.kind)) << c.name;
        EXPECT_FALSE(outcome.response.has_value()) << c.name;
        EXPECT_GE(outcome.milliseconds, c.atLeastMs) << c.name;
    }
}

// The answer is due after the connect limit has run out, and long before the exchange limit.
TEST_F(HttpExchangeTest, AnAnswerLaterThanTheConnectTimeOutIsTaken) {
    // A 300 ms answer delay outlasts the 100 ms connect limit, yet the answer is taken because the
    // connection itself was made in time.
    setHttpFaults([](sim::HttpFaults &f) { f.answerDelay = 300ms; });
    const Outcome outcome = exchange(get(QStringLiteral("/cfg/info.htm")), {{100ms, ks::HttpTimeouts().exchange}, {}});
    ASSERT_TRUE(outcome.response) << outcome.text.toStdString();
    EXPECT_EQ(outcome.response->body, infoPage);
    EXPECT_GE(outcome.milliseconds, 300);
}

// Failures that no limit decides end without one: each ends although its limits are an hour.
TEST_F(HttpExchangeTest, RefusalsAndBrokenAnswersFailWithoutWaitingForALimit) {
    using sim::HttpFaults;
    const QString cutShort = QStringLiteral("Exception: Bad HTTP answer: the connection closed before the end of the body");
    // A refusal is a socket error; a body cut after 50 bytes, plain or chunked, is a protocol
    // error; a greeting that is not HTTP has no status line.
    const FailureCase cases[] = {
        {"refusing", [](HttpFaults &f) { f.refuseConnections = true; }, QStringLiteral("Exception: Connection refused"),
         &typeid(ks::HttpSocketError)},
        {"body cut short", [](HttpFaults &f) { f.cutBodyAfter = 50; }, cutShort, &typeid(ks::HttpProtocolError)},
        {"chunked body cut short",
         [](HttpFaults &f) {
             f.framing = sim::BodyFraming::chunked;
             f.cutBodyAfter = 50;
         },
         cutShort, &typeid(ks::HttpProtocolError)},
        {"not HTTP", [](HttpFaults &f) { f.rawAnswer = "SSH-2.0-OpenSSH_9.2\r\n"; },
         QStringLiteral("Exception: Bad HTTP answer: no status line"), &typeid(ks::HttpProtocolError)},
    };
    for (const FailureCase &c : cases) {
        device().setHttpFaults({});
        setHttpFaults(c.fault);
        // Both limits are an hour, so a quick pass shows these failures end on their own.
        const Outcome outcome = exchange(get(QStringLiteral("/cfg/info.htm")), {{1h, 1h}, {}});
        EXPECT_EQ(outcome.text, c.failure) << c.name;
        EXPECT_EQ(kindName(outcome.kind), kindName(c.kind)) << c.name;
        EXPECT_FALSE(outcome.response.has_value()) << c.name;
    }
}

// Hour-long limits: only the cancel, given once the device has the request, ends the exchange.
TEST_F(HttpExchangeTest, CancellingAbortsTheExchangeAndReleasesBothEndsOfTheConnection) {
    // The cancel is requested from the device's signal on receiving the request. The exchange must
    // fail as Cancelled, and the descriptor count must return to its earlier value within 10 s.
    setHttpFaults([](sim::HttpFaults &f) { f.acceptAndNeverAnswer = true; });
    const qsizetype before = openDescriptors();
    ks::CancelSource cancel;
    const QMetaObject::Connection cancelling = QObject::connect(
        &device(), &sim::SimulatedDevice::httpRequestReceived, &device(), [&cancel] { cancel.request_stop(); });
    const Outcome outcome = exchange(get(QStringLiteral("/")), {{1h, 1h}, cancel.get_token()});
    QObject::disconnect(cancelling);
    EXPECT_EQ(outcome.text, QStringLiteral("Exception: Cancelled"));
    EXPECT_EQ(device().httpRequests().size(), 1);
    EXPECT_TRUE(testing_support::waitUntil([&] { return openDescriptors() == before; }, 10s));

    // The token is already stopped, so this exchange fails at once and the device still holds only
    // the one earlier request.
    const Outcome early = exchange(get(QStringLiteral("/")), {{1h, 1h}, cancel.get_token()});
    EXPECT_EQ(early.text, QStringLiteral("Exception: Cancelled"));
    EXPECT_EQ(device().httpRequests().size(), 1);
}

// A first exchange comes before the baseline count, so threads started on first use are included
// in it. Then 50 version reads, each answered after 200 ms, run together. A count sampled at 100
// ms, while all are pending, must equal the baseline. Each read must return 4660.
TEST_F(HttpExchangeTest, ManyExchangesAtOnceRunOnTheEventLoopWithoutThreads) {
    exchange(get(QStringLiteral("/")), {});
    const int threadsBefore = threadCount();
    setHttpFaults([](sim::HttpFaults &f) { f.answerDelay = 200ms; });
    const ks::HttpRequestOptions options;
    std::vector<QCoro::Task<std::optional<qint64>>> pages;
    for (int i = 0; i < 50; ++i) {
        pages.push_back(ks::DeviceHttpMethods::getConfigVersionFromInfoPage(address(), options));
    }
    int threadsDuring = 0;
    QTimer::singleShot(100ms, [&] { threadsDuring = threadCount(); });
    for (auto &page : pages) {
        EXPECT_EQ(runUntilDone(std::move(page)), 4660);
    }
    EXPECT_EQ(threadsDuring, threadsBefore);
}

// A host name instead of a dotted IPv4 address, and a header value holding CR LF, are both
// rejected as argument errors, and neither request reaches the device.
TEST_F(HttpExchangeTest, OnlyDottedIpv4HostsAreContacted) {
    ks::HttpRequest request = get(QStringLiteral("/"));
    request.url.setHost(QStringLiteral("localhost"));
    EXPECT_THROW(runUntilDone(ks::HttpExchange::send(request, {})), ks::ArgumentError);
    request = get(QStringLiteral("/"));
    request.headers = {{"X-Split", "a\r\nInjected: yes"}};
    EXPECT_THROW(runUntilDone(ks::HttpExchange::send(request, {})), ks::ArgumentError);
    EXPECT_TRUE(device().httpRequests().isEmpty());
}

// Defaults: 3 s to connect and 10 s for the whole exchange.
TEST_F(HttpExchangeTest, DefaultTimeLimitsAreThoseOfTheShortRequests) {
    const ks::HttpTimeouts timeouts;
    EXPECT_EQ(timeouts.connect, 3000ms);
    EXPECT_EQ(timeouts.exchange, 10000ms);
}

} // namespace

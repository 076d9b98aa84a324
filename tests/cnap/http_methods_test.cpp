/*
 * Tests the device HTTP methods against the simulated device. These are triggering the bootloader
 * with a form POST, probing whether the device is online with counted attempts, and reading the
 * config version from the information page. Fixture helpers turn a trigger failure into its text,
 * record the attempts-left values the probe reports to its callback, and serve custom information
 * pages. Faults on the simulated web server model refusals, timeouts, broken bodies and other
 * statuses. The cases check which of these end at once, which are retried and which fail.
 */
#include "ks_firmware_loader/src/http/http_methods.h"
#include "tools/device_sim/src/loopback_block.h"

#include <QElapsedTimer>
#include <QTimer>

#include <numeric>

#include "run_until_done.h"
#include "simulated_device_fixture.h"
#include "wait_until.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;

namespace {

// A refused or never accepted try ends soon. The simulated device answers from this thread's loop,
// which a loaded machine can hold up past a shrunk limit: its answers have the program's own
// exchange limit, and a shorter one is only for an answer that never comes.
const ks::HttpRequestOptions fast{{300ms, ks::HttpTimeouts::kShortExchange}, {}};
// Both limits at 300 ms, for the listener that accepts but never answers, so that trigger case
// fails soon.
const ks::HttpRequestOptions neverAnswered{{300ms, 300ms}, {}};
// Access value sent in the trigger form; the simulated device accepts it, as the success cases
// show, until setAccessValue changes the device's own.
const QString accessValue = QStringLiteral("mirtavo");

// Answers whose head is whole but whose body breaks off, or never ends on a connection kept open.
const std::function<void(sim::HttpFaults &)> kBodiesNotWaitedFor[] = {
    [](sim::HttpFaults &f) { f.cutBodyAfter = 4; },
    [](sim::HttpFaults &f) {
        // An until-close body on a connection kept open never ends, since its end is the close.
        f.framing = sim::BodyFraming::toClose;
        f.keepOpenAfterAnswer = true;
    },
};

class DeviceHttpMethodsTest : public SimulatedDeviceTest {
protected:
    // Gives an empty string on success and the failure's text form otherwise, so each case
    // compares one string.
    QString triggerFailure(ks::HttpRequestOptions options = fast) {
        try {
            runUntilDone(ks::DeviceHttpMethods::triggerBootloader(address(), accessValue, options));
            return {};
        } catch (const ks::Exception &failure) {
            return failure.toString();
        }
    }

    // Runs the online probe, recording each attempts-left value passed to the callback and storing
    // the result in online.
    std::vector<int> probe(bool &online, int attempts = ks::OnlineProbeOptions::kAttempts,
                           ks::HttpRequestOptions request = fast) {
        std::vector<int> calls;
        const ks::OnlineProbeOptions options{[&](int left) { calls.push_back(left); }, attempts, request};
        online = runUntilDone(ks::DeviceHttpMethods::isOnline(address(), options));
        return calls;
    }

    // Replaces the information page route so each case serves its own body with status 200.
    void serveInfoPage(const QByteArray &body) {
        device().webServer().setRoute("GET", "/cfg/info.htm", [body](const sim::RecordedHttpRequest &) {
            return sim::HttpResponse{200, {}, {{"Content-Type", "text/html"}}, body};
        });
    }
};

// With default options the trigger succeeds and the device records one POST to /update.cgi with
// the form body. Content-Length 64 is that body's length, and only Host, Content-Type and
// Content-Length are sent.
TEST_F(DeviceHttpMethodsTest, TriggerSendsTheFormWithItsHeadersInTheirLetterCase) {
    EXPECT_EQ(triggerFailure(ks::HttpRequestOptions{}), QString());

    ASSERT_EQ(device().httpRequests().size(), 1);
    const sim::RecordedHttpRequest &request = device().httpRequests()[0];
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.target, QByteArray("/update.cgi"));
    EXPECT_EQ(request.body, QByteArray("BLFirmwareEnableUpdate=1&enablefw=on&BLFirmwareUpdateKey=mirtavo"));
    EXPECT_TRUE(request.rawHead.startsWith("POST /update.cgi HTTP/1.1\r\n"));
    for (const QByteArray &line : {sim::onBlock(QByteArray("\r\nHost: 127.0.1.10\r\n")),
                                   QByteArray("\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
                                   QByteArray("\r\nContent-Length: 64\r\n")}) {
        // Appending CR LF lets the last head line match too, since each pattern needs CR LF on
        // both sides.
        EXPECT_TRUE((request.rawHead + "\r\n").contains(line)) << line.toStdString() << " in\n"
                                                               << request.rawHead.toStdString();
    }
    EXPECT_EQ(request.headers.size(), 3) << request.rawHead.toStdString();
}

// Only a 302 to the reset page counts as success. A 302 elsewhere, a 200, a refusal, a connection
// never accepted or never answered, and a wrong access value all end as the same "Cannot reach
// device" failure.
TEST_F(DeviceHttpMethodsTest, TriggerSucceedsOnlyOnAConfirmedRedirect) {
    struct Case {
        const char *name;
        std::function<void(sim::HttpFaults &)> fault;
        QString expected;
        ks::HttpRequestOptions options = fast;
    };
    const QString unreachable = QStringLiteral("Exception: Cannot reach device");
    const Case cases[] = {
        {"302 to the reset page", [](sim::HttpFaults &) {}, QString()},
        {"302 elsewhere", [](sim::HttpFaults &f) { f.triggerLocation = "/index.htm"; }, unreachable},
        {"200", [](sim::HttpFaults &f) { f.triggerStatus = 200; }, unreachable},
        {"refused", [](sim::HttpFaults &f) { f.refuseConnections = true; }, unreachable},
        {"never accepted", [](sim::HttpFaults &f) { f.noAccept = true; }, unreachable},
        {"never answered", [](sim::HttpFaults &f) { f.acceptAndNeverAnswer = true; }, unreachable, neverAnswered},
    };
    for (const auto &c : cases) {
        device().setHttpFaults({});
        setHttpFaults(c.fault);
        EXPECT_EQ(triggerFailure(c.options), c.expected) << c.name;
    }
    device().setHttpFaults({});
    device().setAccessValue("other");
    EXPECT_EQ(triggerFailure(), unreachable) << "wrong access value";
}

// The confirmation is in the head; a body that breaks off or never ends is not waited for.
TEST_F(DeviceHttpMethodsTest, TriggerIsConfirmedByTheHeadWithoutTheBody) {
    // For each broken body, the device is put back in application mode; the trigger must succeed,
    // and the device must reach bootloader mode.
    for (const auto &body : kBodiesNotWaitedFor) {
        device().setMode(sim::DeviceMode::application);
        device().setHttpFaults({});
        setHttpFaults(body);
        EXPECT_EQ(triggerFailure(), QString());
        EXPECT_TRUE(testing_support::waitUntil([this] { return device().mode() == sim::DeviceMode::bootloader; }));
    }
}

// With a 302 to "/" the trigger fails and the device saw only the POST, so the Location is
// compared, not fetched.
TEST_F(DeviceHttpMethodsTest, TheRedirectIsAnAnswerAndNeverFollowed) {
    setHttpFaults([](sim::HttpFaults &f) { f.triggerLocation = "/"; });
    EXPECT_EQ(triggerFailure(), QStringLiteral("Exception: Cannot reach device"));
    EXPECT_EQ(device().httpRequests().size(), 1);
}

// The first answer decides: 200 gives online and 404 gives offline, each after one callback with
// 40 left, and the probe requests "/".
TEST_F(DeviceHttpMethodsTest, OnlineProbeAnswersAtOnceOnAnyStatus) {
    bool online = false;
    EXPECT_EQ(probe(online), std::vector<int>{40});
    EXPECT_TRUE(online);

    setHttpFaults([](sim::HttpFaults &f) { f.statusOverride = 404; });
    EXPECT_EQ(probe(online), std::vector<int>{40});
    EXPECT_FALSE(online);
    EXPECT_EQ(device().httpRequests().last().target, QByteArray("/"));
}

// An answer that is not HTTP ends the probe as offline after one request, with no retry.
TEST_F(DeviceHttpMethodsTest, OnlineProbeEndsFalseAtOnceOnAnAnswerThatIsNotHttp) {
    setHttpFaults([](sim::HttpFaults &f) { f.rawAnswer = "SSH-2.0-OpenSSH_9.2\r\n"; });
    bool online = true;
    EXPECT_EQ(probe(online), std::vector<int>{40});
    EXPECT_FALSE(online);
    EXPECT_EQ(device().httpRequests().size(), 1);
}

// Refusals are retried until attempts run out: the callback sees 40 down to 1, and the probe takes
// at least 390 ms, 39 connect waits of 10 ms.
TEST_F(DeviceHttpMethodsTest, OnlineProbeUsesAllFortyAttemptsAgainstRefusalsEachTakingItsConnectTimeOut) {
    setHttpFaults([](sim::HttpFaults &f) { f.refuseConnections = true; });
    bool online = true;
    const ks::HttpRequestOptions shortConnect{{10ms, 300ms}, {}};
    QElapsedTimer clock;
    clock.start();
    const std::vector<int> calls = probe(online, ks::OnlineProbeOptions::kAttempts, shortConnect);
    // iota fills from the back upward from 1, so countdown reads 40, 39, ..., 1.
    std::vector<int> countdown(40);
    std::iota(countdown.rbegin(), countdown.rend(), 1);
    EXPECT_EQ(calls, countdown);
    EXPECT_FALSE(online);
    EXPECT_GE(clock.elapsed(), 39 * 10);
}

// The device comes back just before the fifth attempt, however slowly the attempts run.
TEST_F(DeviceHttpMethodsTest, OnlineProbeOutlastsARestartThatRefusesConnections) {
    setHttpFaults([](sim::HttpFaults &f) { f.refuseConnections = true; });
    std::vector<int> calls;
    // The fault is cleared in the callback for 6 left, the fifth attempt, so attempts 10 to 7 are
    // refused and the fifth is answered.
    const ks::OnlineProbeOptions options{[&](int left) {
                                             calls.push_back(left);
                                             if (left == 6) {
                                                 device().setHttpFaults({});
                                             }
                                         },
                                         10,
                                         {{50ms, ks::HttpTimeouts::kShortExchange}, {}}};
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(runUntilDone(ks::DeviceHttpMethods::isOnline(address(), options)));
    EXPECT_EQ(calls, (std::vector<int>{10, 9, 8, 7, 6}));
    // Four refused attempts, each waiting out its 50 ms connect time-out.
    EXPECT_GE(clock.elapsed(), 4 * 50);
}

// The status alone decides: a body that breaks off or never ends is not waited for.
TEST_F(DeviceHttpMethodsTest, OnlineProbeTakesTheStatusWithoutTheBody) {
    // Two attempts are allowed, but the first answer's status ends the probe as online before its
    // body completes.
    for (const auto &body : kBodiesNotWaitedFor) {
        device().setHttpFaults({});
        setHttpFaults(body);
        bool online = false;
        EXPECT_EQ(probe(online, 2), std::vector<int>{2});
        EXPECT_TRUE(online);
    }
}

// A stalled, trickling or never-accepted server is retried until attempts run out, giving offline.
// A refusal cleared when 38 are left is answered on that third attempt.
TEST_F(DeviceHttpMethodsTest, OnlineProbeRetriesTimeoutsAndSucceedsWhenTheDeviceComesBack) {
    const ks::HttpRequestOptions shortLimits{{50ms, 150ms}, {}};
    setHttpFaults([](sim::HttpFaults &f) { f.acceptAndNeverAnswer = true; });
    bool online = true;
    EXPECT_EQ(probe(online, 3, shortLimits), (std::vector<int>{3, 2, 1}));
    EXPECT_FALSE(online);

    device().setHttpFaults({});
    setHttpFaults([](sim::HttpFaults &f) { f.trickleInterval = 20ms; });
    EXPECT_EQ(probe(online, 2, shortLimits), (std::vector<int>{2, 1}));
    EXPECT_FALSE(online);

    device().setHttpFaults({});
    setHttpFaults([](sim::HttpFaults &f) { f.noAccept = true; });
    EXPECT_EQ(probe(online, 2, shortLimits), (std::vector<int>{2, 1}));
    EXPECT_FALSE(online);

    device().setHttpFaults({});
    setHttpFaults([](sim::HttpFaults &f) { f.refuseConnections = true; });
    std::vector<int> calls;
    const ks::OnlineProbeOptions options{[&](int left) {
                                             calls.push_back(left);
                                             if (left == 38) {
                                                 device().setHttpFaults({});
                                             }
                                         },
                                         ks::OnlineProbeOptions::kAttempts,
                                         {{20ms, ks::HttpTimeouts::kShortExchange}, {}}};
    EXPECT_TRUE(runUntilDone(ks::DeviceHttpMethods::isOnline(address(), options)));
    EXPECT_EQ(calls, (std::vector<int>{40, 39, 38}));
}

// A refused attempt waits out an hour-long connect limit: only the cancel ends the probe.
TEST_F(DeviceHttpMethodsTest, CancellingTheOnlineProbeEndsItsWaitAtOnce) {
    setHttpFaults([](sim::HttpFaults &f) { f.refuseConnections = true; });
    ks::CancelSource cancel;
    // Each callback posts the cancel to a later loop turn, so it lands while the first refused
    // attempt waits out its hour-long connect limit; the probe must throw CancelledException
    // rather than report offline.
    const ks::OnlineProbeOptions options{[&cancel](int) { QTimer::singleShot(0, [&cancel] { cancel.request_stop(); }); },
                                         ks::OnlineProbeOptions::kAttempts,
                                         {{1h, 1h}, cancel.get_token()}};
    EXPECT_THROW(runUntilDone(ks::DeviceHttpMethods::isOnline(address(), options)), ks::CancelledException);
}

// Probe defaults: 40 attempts, 3 s connect and 10 s exchange limits, and a token that can never be
// stopped.
TEST_F(DeviceHttpMethodsTest, DefaultTimingsAreThoseOfTheDevices) {
    const ks::OnlineProbeOptions probe;
    EXPECT_EQ(probe.attempts, 40);
    EXPECT_EQ(probe.request.timeouts.connect, 3000ms);
    EXPECT_EQ(probe.request.timeouts.exchange, 10000ms);
    EXPECT_FALSE(probe.request.cancel.stop_possible());
}

// Only the first CfgVersion counts (12, not 13). The quoted value is read as decimal or 0x hex, so
// "0x10" gives 16. An empty, non-numeric or line-broken value gives no version rather than a
// failure.
TEST_F(DeviceHttpMethodsTest, ConfigVersionComesFromTheFirstCfgVersionOnTheInformationPage) {
    const std::pair<QByteArray, std::optional<qint64>> pages[] = {
        {R"(<script>var CfgVersion = "32775";</script>)", 32775},
        {R"(CfgVersion="0x10")", 16},
        {R"(CfgVersion = "12" CfgVersion = "13")", 12},
        {R"(CfgVersion = "")", std::nullopt},
        {R"(CfgVersion = "twelve")", std::nullopt},
        {"<html>no version here</html>", std::nullopt},
        {"CfgVersion = \"1\r\n2\"", std::nullopt},
    };
    for (const auto &[page, expected] : pages) {
        serveInfoPage(page);
        EXPECT_EQ(runUntilDone(ks::DeviceHttpMethods::getConfigVersionFromInfoPage(address(), fast)), expected)
            << page.toStdString();
    }
    // The version is fetched from /cfg/info.htm.
    EXPECT_EQ(device().httpRequests().last().target, QByteArray("/cfg/info.htm"));
}

// A 404 fails with a message naming the code and the device address. A page whose version holds
// the bytes 0xFF 0xFE makes the read throw rather than give no version.
TEST_F(DeviceHttpMethodsTest, ConfigVersionFailsOnAnotherStatusAndOnBrokenText) {
    setHttpFaults([](sim::HttpFaults &f) { f.statusOverride = 404; });
    try {
        runUntilDone(ks::DeviceHttpMethods::getConfigVersionFromInfoPage(address(), fast));
        FAIL() << "a 404 page was read";
    } catch (const ks::Exception &failure) {
        EXPECT_EQ(failure.toString(),
                  sim::onBlock(QStringLiteral("Exception: response code: 404 received from 127.0.1.10")));
    }
    device().setHttpFaults({});
    serveInfoPage("CfgVersion = \"\xff\xfe\"");
    EXPECT_THROW(runUntilDone(ks::DeviceHttpMethods::getConfigVersionFromInfoPage(address(), fast)), ks::Exception);
}

} // namespace

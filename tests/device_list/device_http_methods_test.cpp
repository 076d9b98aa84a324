/*
 * Tests the device's HTTP online check and rename against a simulated device whose web server can
 * be given faults for each case. The fixture's device_ record points at the simulated device's
 * address and has a rename path. checkOnline and rename run the asynchronous call to completion on
 * this thread's loop and return plain values, so table-driven cases can compare results directly;
 * each case resets the faults and recorded requests first. An online check counts its tries down
 * through a callback and retries only when no answer comes, while a rename judges the status and
 * Location header and sends the name as a raw Latin-1 form body. The timing tests check only lower
 * bounds.
 */
#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/features/device_http/data/device_http_methods.h"
#include "ks_tidewell_app/src/features/device_list/data/product_map_repo.h"
#include "ks_tidewell_app/src/features/device_list/domain/product_map_lookup.h"

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/http/http_errors.h"

#include <QElapsedTimer>

#include "run_until_done.h"
#include "simulated_device_fixture.h"
#include "wait_until.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testing_support::runUntilDone;

namespace {

using tidewell::DeviceHttpMethods;

// A refused or never accepted try ends soon. The simulated device answers from this thread's loop,
// which a loaded machine can hold up past a shrunk limit: its answers have the program's own
// exchange limit, and a shorter one is only for an answer that never comes.
const ks::HttpTimeouts kFast{100ms, ks::HttpTimeouts::kShortExchange};
// Used only where the connection is accepted but never answered, so that try gives up after 300 ms
// rather than after the program's full exchange limit.
const ks::HttpTimeouts kNeverAnswered{100ms, 300ms};
const QString kRenamePath = QStringLiteral("/cfg/devname.cgi");

class DeviceHttpMethodsTest : public SimulatedDeviceTest {
protected:
    // address() is the simulated device's, so every request made for device_ reaches it. The
    // rename path is set here, so each rename test has one unless it changes or resets it.
    DeviceHttpMethodsTest() {
        device_.ip = address();
        device_.mac = QStringLiteral("00:1a:2b:0c:00:0a");
        device_.renameApi = kRenamePath;
    }

    // Whether the device was found online, with the tries left that the callback saw.
    std::pair<bool, std::vector<int>> checkOnline(int attempts, ks::HttpTimeouts timeouts = kFast) {
        // The callback runs once per try with the tries still left: three refused attempts give 3,
        // 2, 1.
        std::vector<int> seen;
        tidewell::DeviceOnlineCheckOptions options;
        options.callback = [&seen](int left) { seen.push_back(left); };
        options.request.timeouts = timeouts;
        // runUntilDone rethrows the call's failure, as rename and the network-error test rely on.
        const bool online = runUntilDone(DeviceHttpMethods::isOnline(device_, attempts, options));
        return {online, seen};
    }

    // The failure's text form, or "" when the rename went through.
    QString rename(const QString &name) {
        tidewell::DeviceRenameOptions options;
        options.request.timeouts = kFast;
        // Both kinds of failure become their text so cases compare strings; any other exception
        // still escapes and fails the test.
        try {
            runUntilDone(DeviceHttpMethods::setDeviceName(device_, name, options));
            return {};
        } catch (const ks::Exception &error) {
            return error.toString();
        } catch (const ks::ProgrammingError &error) {
            return error.toString();
        }
    }

    // Replaces the answer to the rename POST with a fixed status, and adds a Location header only
    // when one is given.
    void answerRename(int status, std::optional<QByteArray> location) {
        device().webServer().setRoute("POST", kRenamePath.toLatin1(),
                                      [status, location](const sim::RecordedHttpRequest &) {
                                          sim::HttpResponse response{status, {}, {}, "<html></html>"};
                                          if (location) {
                                              response.headers.append({"Location", *location});
                                          }
                                          return response;
                                      });
    }

    tidewell::DeviceDB device_;
};

// The online check waits 3 s to connect, while a rename waits 10 s for both the connection and the
// exchange.
TEST(DeviceHttpMethodsDefaults, TimeOutsAreThoseOfTheDevicesWebRequests) {
    const tidewell::DeviceOnlineCheckOptions online;
    EXPECT_EQ(online.request.timeouts.connect, 3000ms);
    EXPECT_EQ(online.request.timeouts.exchange, 10000ms);
    const tidewell::DeviceRenameOptions rename;
    EXPECT_EQ(rename.request.timeouts.connect, 10000ms);
    EXPECT_EQ(rename.request.timeouts.exchange, 10000ms);
}

TEST_F(DeviceHttpMethodsTest, OnlineOnlyWhenTheHomePageAnswers200) {
    struct Case {
        const char *name;
        std::function<void(sim::HttpFaults &)> fault;
        int attempts;
        bool online;
        std::vector<int> tries;
        ks::HttpTimeouts timeouts = kFast;
    };
    // Any answer ends the check after one try, even a 404 or text that is not HTTP, so the
    // callback sees only the first count. Only refused, unaccepted or unanswered connections count
    // down to 1, and a single attempt still reports its one try.
    const Case cases[] = {
        {"answers", [](sim::HttpFaults &) {}, 20, true, {20}},
        {"answers 404", [](sim::HttpFaults &f) { f.statusOverride = 404; }, 40, false, {40}},
        {"answers no HTTP", [](sim::HttpFaults &f) { f.rawAnswer = "SSH-2.0\r\n"; }, 40, false, {40}},
        {"refuses", [](sim::HttpFaults &f) { f.refuseConnections = true; }, 3, false, {3, 2, 1}},
        {"never accepts", [](sim::HttpFaults &f) { f.noAccept = true; }, 2, false, {2, 1}},
        {"never answers", [](sim::HttpFaults &f) { f.acceptAndNeverAnswer = true; }, 2, false, {2, 1}, kNeverAnswered},
        {"one attempt", [](sim::HttpFaults &f) { f.refuseConnections = true; }, 1, false, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // setHttpFaults edits the faults already set, so they are cleared first to stop one case's
        // fault reaching the next.
        device().setHttpFaults({});
        setHttpFaults(c.fault);
        // Clears the recorded requests so each case starts with none on record.
        device().clearRecords();
        EXPECT_EQ(checkOnline(c.attempts, c.timeouts), std::make_pair(c.online, c.tries));
    }
}

TEST_F(DeviceHttpMethodsTest, OnlineCheckRequestsTheHomePageWithNoBody) {
    ASSERT_TRUE(checkOnline(1).first);
    ASSERT_EQ(device().httpRequests().size(), 1);
    const sim::RecordedHttpRequest &request = device().httpRequests()[0];
    EXPECT_EQ(request.method, QByteArray("GET"));
    EXPECT_EQ(request.target, QByteArray("/"));
    EXPECT_TRUE(request.body.isEmpty());
}

// The device comes back just before the fifth try, however slowly the tries run.
TEST_F(DeviceHttpMethodsTest, ARefusedTryWaitsOutItsConnectTimeOutSoARestartingDeviceIsFound) {
    setHttpFaults([](sim::HttpFaults &f) { f.refuseConnections = true; });
    std::vector<int> tries;
    tidewell::DeviceOnlineCheckOptions options;
    options.callback = [&](int left) {
        tries.push_back(left);
        // The callback runs before its try, so clearing the faults here makes the try with 2 left
        // succeed, and no callback for 1 follows.
        if (left == 2) {
            device().setHttpFaults({});
        }
    };
    options.request.timeouts = kFast;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(runUntilDone(DeviceHttpMethods::isOnline(device_, 6, options)));
    EXPECT_EQ(tries, (std::vector<int>{6, 5, 4, 3, 2}));
    // Four refused tries, each waiting out its 100 ms connect time-out.
    EXPECT_GE(clock.elapsed(), 400);
}

// Only a lower bound is checked, because a loaded machine can only make the tries slower.
TEST_F(DeviceHttpMethodsTest, RefusedTriesTogetherSpanTheirConnectTimeOuts) {
    setHttpFaults([](sim::HttpFaults &f) { f.refuseConnections = true; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(checkOnline(4).first);
    // Three waits between four tries.
    EXPECT_GE(clock.elapsed(), 300);
}

TEST_F(DeviceHttpMethodsTest, ARenameAcceptsA302A200OrTheAboutPage) {
    struct Case {
        const char *name;
        int status;
        std::optional<QByteArray> location;
        bool renamed;
    };
    // A 302 counts as done with or without a Location, and so does a 200. A 500 counts only when
    // its Location is exactly "/cfg/about.htm": "/cfg/about.html" fails, so the match is exact.
    // Every failure has the same text.
    const Case cases[] = {
        {"302 anywhere", 302, "/index.htm", true}, {"302 without location", 302, std::nullopt, true},
        {"200", 200, std::nullopt, true},          {"500 to the about page", 500, "/cfg/about.htm", true},
        {"500", 500, std::nullopt, false},         {"500 elsewhere", 500, "/cfg/about.html", false},
        {"404", 404, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answerRename(c.status, c.location);
        device().clearRecords();
        EXPECT_EQ(rename(QStringLiteral("Hall")), c.renamed ? QString() : QStringLiteral("Exception: Rename failed"));
        // A redirect is the answer, never followed.
        EXPECT_EQ(device().httpRequests().size(), 1);
    }
}

// Once the head is in, the answer is decided and the connection closed: a body that breaks off,
// or one that never ends, changes nothing.
TEST_F(DeviceHttpMethodsTest, TheStatusDecidesAndTheBodyIsNeverAwaited) {
    struct Case {
        const char *name;
        int status;
        std::function<void(sim::HttpFaults &)> body;
        bool online;
    };
    // The online check takes only a 200 as online, so each 302 case is offline even with the same
    // body faults. The rename sent under these same faults must still go through.
    const Case cases[] = {
        {"200, body cut", 200, [](sim::HttpFaults &f) { f.cutBodyAfter = 3; }, true},
        {"302, body cut", 302, [](sim::HttpFaults &f) { f.cutBodyAfter = 3; }, false},
        {"302 without a length, connection kept open", 302,
         [](sim::HttpFaults &f) {
             f.framing = sim::BodyFraming::toClose;
             f.keepOpenAfterAnswer = true;
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device().setHttpFaults({});
        setHttpFaults([&](sim::HttpFaults &f) {
            f.statusOverride = c.status;
            c.body(f);
        });
        // A 302 is an answer, so there is no retry and the callback sees only 2.
        EXPECT_EQ(checkOnline(2), std::make_pair(c.online, std::vector<int>{2}));
        // Polls for up to 5 s until the server holds no open connection. This shows the client
        // closed it after the head, even when the server keeps it open.
        EXPECT_TRUE(testing_support::waitUntil([&] { return device().webServer().openConnections() == 0; }, 5000ms));

        // Each case writes a different name, so the identity check cannot pass on the name a
        // previous case left behind.
        const QString name = QStringLiteral("Hall ") + QString::number(c.status);
        EXPECT_EQ(rename(name), QString());
        EXPECT_EQ(device().identity().name, name);
        EXPECT_TRUE(testing_support::waitUntil([&] { return device().webServer().openConnections() == 0; }, 5000ms));
    }
}

TEST_F(DeviceHttpMethodsTest, TheSimulatedRenamePageRenamesTheDevice) {
    EXPECT_EQ(rename(QStringLiteral("Room 1 & 2")), QString());
    EXPECT_EQ(device().identity().name, QStringLiteral("Room 1 & 2"));
    setHttpFaults([](sim::HttpFaults &f) { f.statusOverride = 500; });
    // Even with every answer forced to 500, the rename is reported done and the name with its
    // Latin-1 letters reaches the device.
    EXPECT_EQ(rename(QStringLiteral("Salle \u00e9t\u00e9")), QString());
    EXPECT_EQ(device().identity().name, QStringLiteral("Salle \u00e9t\u00e9"));
}

TEST_F(DeviceHttpMethodsTest, TheNameGoesUnencodedAsItsLatin1BytesWithExactlyItsHeaders) {
    struct Case {
        QString name;
        QByteArray body;
    };
    // The name goes without percent-encoding, so '&', '=', '+' and '%' pass unchanged. é becomes
    // the single byte 0xE9, and an empty name leaves only "DeviceName=". Content-Length counts
    // bytes: "DeviceName=Café" is 11 + 4 = 15.
    const Case cases[] = {
        {QStringLiteral("Room 1 & 2"), "DeviceName=Room 1 & 2"},
        {QStringLiteral("a=b+c%d 50%25"), "DeviceName=a=b+c%d 50%25"},
        {QStringLiteral("Caf\u00e9"), "DeviceName=Caf\xe9"},
        {QString(), "DeviceName="},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        device().clearRecords();
        ASSERT_EQ(rename(c.name), QString());
        ASSERT_EQ(device().httpRequests().size(), 1);
        const sim::RecordedHttpRequest &request = device().httpRequests()[0];
        EXPECT_EQ(request.body, c.body);
        EXPECT_TRUE(request.rawHead.startsWith("POST /cfg/devname.cgi HTTP/1.1\r\n"));
        // The headers are compared as a whole ordered list, so the request carries exactly these
        // three, in this order. Host is the bare address string with no port.
        const QList<std::pair<QByteArray, QByteArray>> headers{{"Host", address().toString().toLatin1()},
                                                               {"Content-Type", "application/x-www-form-urlencoded"},
                                                               {"Content-Length", QByteArray::number(c.body.size())}};
        EXPECT_EQ(request.headers, headers);
        EXPECT_EQ(device().identity().name, c.name);
    }
}

TEST_F(DeviceHttpMethodsTest, AQuestionMarkInTheRenamePathStartsTheQuery) {
    // The path goes out as the request target verbatim, so its query survives as given.
    device_.renameApi = QStringLiteral("/cgi-bin/rename.cgi?page=about");
    EXPECT_EQ(rename(QStringLiteral("Hall")), QString());
    ASSERT_EQ(device().httpRequests().size(), 1);
    EXPECT_EQ(device().httpRequests()[0].target, QByteArray("/cgi-bin/rename.cgi?page=about"));
}

TEST_F(DeviceHttpMethodsTest, NothingIsSentWithoutARenamePathOrForANameOutsideLatin1) {
    // Without a rename path the rename fails with the usual failure text. A name outside Latin-1
    // fails as an invalid argument, and neither case sends a request.
    device_.renameApi.reset();
    EXPECT_EQ(rename(QStringLiteral("Hall")), QStringLiteral("Exception: Rename failed"));
    device_.renameApi = kRenamePath;
    EXPECT_TRUE(rename(QStringLiteral("Aula \u2603")).startsWith(QStringLiteral("Invalid argument(s): ")));
    EXPECT_TRUE(device().httpRequests().isEmpty());
}

TEST_F(DeviceHttpMethodsTest, AnUnreachedDeviceFailsTheRenameWithTheNetworkError) {
    // A rename makes no retries and hides no error: a refused connection and an unaccepted one
    // each surface as their own network exception type.
    setHttpFaults([](sim::HttpFaults &f) { f.refuseConnections = true; });
    tidewell::DeviceRenameOptions options;
    options.request.timeouts = kFast;
    EXPECT_THROW(runUntilDone(DeviceHttpMethods::setDeviceName(device_, QStringLiteral("Hall"), options)),
                 ks::HttpSocketError);
    setHttpFaults([](sim::HttpFaults &f) {
        // Resets the whole fault set, since the refusal set above would otherwise stay.
        f = {};
        f.noAccept = true;
    });
    EXPECT_THROW(runUntilDone(DeviceHttpMethods::setDeviceName(device_, QStringLiteral("Hall"), options)),
                 ks::HttpConnectTimeoutError);
}

TEST_F(DeviceHttpMethodsTest, EveryRenamePathOfTheProductMapRenamesTheSimulatedDevice) {
    // Loads the product map bundled with the application and tries the rename path of each product
    // listed under "deviceName". Products without one are skipped.
    const nlohmann::ordered_json map = runUntilDone(tidewell::ProductMapRepo()._loadFromAssets());
    int renamePaths = 0;
    for (const auto &[key, product] : map.at("deviceName").items()) {
        device_.renameApi = tidewell::ProductMapLookup::product(map, QString::fromStdString(key)).renameApi;
        if (!device_.renameApi) {
            continue;
        }
        ++renamePaths;
        const QString name = QStringLiteral("Renamed through ") + *device_.renameApi;
        EXPECT_EQ(rename(name), QString()) << key;
        EXPECT_EQ(device().identity().name, name);
    }
    // Requires at least two paths to have been tried, so the loop cannot pass without checking
    // any.
    EXPECT_GE(renamePaths, 2);
}

} // namespace

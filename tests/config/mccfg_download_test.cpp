/*
 * Tests of MCCFG::dump against a simulated device over loopback HTTP. dump fetches the save page
 * /cfg/saveload.htm, reads a file name from it, requests that name with "?save" and wraps the
 * answer in a ConfigFile. The tests check the requested targets, the Host header, log records by
 * level and failure texts for bad names, server errors, redirects, stalls, truncated bodies and
 * short files. Faults are set either before a call or from httpRequestReceived once the file
 * request arrives, so the save page can succeed while the file request fails.
 */
#include "ks_firmware_loader/src/async/exceptions.h"
#include "tools/device_sim/src/loopback_block.h"


#include "failure_text.h"
#include "mccfg_fixture.h"
#include "run_until_done.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;

namespace {

// The failure text whenever the save page yields no usable file name.
const QString nameNotFound = QStringLiteral("Exception: Name not found");

class MccfgDownload : public MccfgTest {};

TEST_F(MccfgDownload, TakesTheFileThatTheSavePageNames) {
    // The header of the default configuration reads dev 0a1b, rev 8012. The appended text makes
    // the whole-file comparison cover a body.
    const QByteArray stored = sim::ConfigPages::defaultConfiguration() + "stored settings";
    device().setConfiguration(stored);

    const ks::ConfigFile file = runUntilDone(mccfg_.dump(address(), fast));

    EXPECT_EQ(file.bytes(), stored);
    EXPECT_EQ(file.info().toString(), QStringLiteral("dev: 0a1b, rev: 8012"));
    // Exactly two requests: the save page, then the file it names.
    EXPECT_EQ(requestedTargets(), (QList<QByteArray>{"/cfg/saveload.htm", "/dev.cfg?save"}));
    for (const sim::RecordedHttpRequest &request : device().httpRequests()) {
        // Host, holding the device address, is the only header sent.
        EXPECT_EQ(request.headers,
                  (QList<std::pair<QByteArray, QByteArray>>{{"Host", address().toString().toLatin1()}}));
    }
    // Only two INFO records: the file URL and the success line with the address.
    EXPECT_EQ(messagesAt(ks::LogLevel::info),
              (QStringList{sim::onBlock(QStringLiteral("Requesting http://127.0.1.10/dev.cfg?save")),
                           sim::onBlock(QStringLiteral("Cfg download successful (127.0.1.10 (IPv4))"))}));
}

TEST_F(MccfgDownload, NameGoesIntoThePathAsAnEncodedSegment) {
    // The space must be percent-encoded, so the request is /school%20dev.cfg?save.
    setConfigFaults([](sim::ConfigFaults &f) { f.fileName = QStringLiteral("school dev.cfg"); });
    // getFilename returns the name as the page gives it, without encoding.
    EXPECT_EQ(runUntilDone(ks::MCCFG::getFilename(address(), fast)), QStringLiteral("school dev.cfg"));
    EXPECT_EQ(runUntilDone(mccfg_.dump(address(), fast)).bytes(), device().configuration());
    EXPECT_EQ(requestedTargets().last(), QByteArray("/school%20dev.cfg?save"));
}

TEST_F(MccfgDownload, ANameWithFoldersIsRequestedSegmentBySegment) {
    setConfigFaults([](sim::ConfigFaults &f) { f.fileName = QStringLiteral("cfg/school dev.cfg"); });
    EXPECT_EQ(runUntilDone(ks::MCCFG::getFilename(address(), fast)), QStringLiteral("cfg/school dev.cfg"));
    EXPECT_EQ(runUntilDone(mccfg_.dump(address(), fast)).bytes(), device().configuration());
    // The slash stays a separator while each segment is encoded, so only the space becomes %20.
    EXPECT_EQ(requestedTargets().last(), QByteArray("/cfg/school%20dev.cfg?save"));
    EXPECT_EQ(messagesAt(ks::LogLevel::info).first(),
              sim::onBlock(QStringLiteral("Requesting http://127.0.1.10/cfg/school%20dev.cfg?save")));
}

TEST_F(MccfgDownload, NamesThatCouldLeaveTheirPlaceAreNotFound) {
    // The name runs to the last "?" of its line, so "a?b" is what the page's "('/a?b?save')" gives.
    const QString names[] = {"../dev.cfg",
                             "cfg/../dev.cfg",
                             "./dev.cfg",
                             "/dev.cfg",
                             "/127.0.0.1/dev.cfg",
                             "cfg//dev.cfg",
                             "cfg/",
                             "a?b",
                             "dev#1.cfg",
                             "me@dev.cfg",
                             "cfg\\dev.cfg",
                             "cfg/dev\x01.cfg",
                             "",
                             "cfg/dev\x7f.cfg"};
    // Covers dot segments, absolute and empty segments, "?", "#", "@", a backslash, control
    // characters and the empty name.
    for (const QString &name : names) {
        // Clearing the records scopes requestedTargets to this name alone.
        device().clearRecords();
        setConfigFaults([&](sim::ConfigFaults &f) { f.fileName = name; });
        EXPECT_EQ(failureText(mccfg_.dump(address(), fast)), nameNotFound) << name.toStdString();
        // Only the save page was fetched, so no file request went out for a rejected name.
        EXPECT_EQ(requestedTargets(), QList<QByteArray>{"/cfg/saveload.htm"}) << name.toStdString();
    }
    // One SEVERE record per rejected name.
    EXPECT_EQ(messagesAt(ks::LogLevel::severe).size(), std::size(names));
    EXPECT_EQ(messagesAt(ks::LogLevel::severe).first(), nameNotFound);
}

TEST_F(MccfgDownload, SavePageWithoutAFileNameOrAnswerIsNameNotFound) {
    setConfigFaults([](sim::ConfigFaults &f) { f.noFileName = true; });
    EXPECT_EQ(failureText(mccfg_.dump(address(), fast)), nameNotFound);

    // Clears the name fault so that only the 500 status applies.
    device().setConfigFaults({});
    setHttpFaults([](sim::HttpFaults &f) { f.statusOverride = 500; });
    EXPECT_EQ(failureText(mccfg_.dump(address(), fast)), nameNotFound);
}

TEST_F(MccfgDownload, FollowsRedirectsOnlyOnTheSameHost) {
    // A relative redirect on the same host is followed, and the last request goes to its target.
    setConfigFaults([](sim::ConfigFaults &f) { f.fileRedirect = "/cfg/current.cfg?save"; });
    EXPECT_EQ(runUntilDone(mccfg_.dump(address(), fast)).bytes(), device().configuration());
    EXPECT_EQ(requestedTargets().last(), QByteArray("/cfg/current.cfg?save"));

    device().clearRecords();
    setConfigFaults([](sim::ConfigFaults &f) {
        f.fileRedirect = sim::onBlock(QByteArray("http://127.0.1.11/cfg/current.cfg?save"));
    });
    EXPECT_EQ(failureText(mccfg_.dump(address(), fast)), QStringLiteral("Exception: Unexpected status 302"));
    EXPECT_EQ(requestedTargets(), (QList<QByteArray>{"/cfg/saveload.htm", "/dev.cfg?save"}));
}

// The answers are due after the connect limit has run out, and long before the exchange limit.
TEST_F(MccfgDownload, ASlowDeviceIsWaitedFor) {
    // A 200 ms delay exceeds the 100 ms connect limit; the exchange limit keeps its default.
    setHttpFaults([](sim::HttpFaults &f) { f.answerDelay = 200ms; });
    const ks::MccfgOptions limits{{100ms, ks::HttpTimeouts().exchange}, {}};
    EXPECT_EQ(failureText(mccfg_.dump(address(), limits)), QString());
}

TEST_F(MccfgDownload, AStalledDeviceFailsWithItsTimeOut) {
    struct Case {
        const char *name;
        std::function<void(sim::HttpFaults &)> fault;
        // Only from the file request on: the server looks at its faults after reporting a request.
        bool fileOnly;
        QString expected;
    };
    const QString timedOut = QStringLiteral("TimeoutException: Answer not complete within the time limit");
    // Any fault on the save page ends as Name not found, while the same fault on the file request
    // keeps the timeout text.
    const Case cases[] = {
        {"never accepted", [](sim::HttpFaults &f) { f.noAccept = true; }, false, nameNotFound},
        {"save page never answered", [](sim::HttpFaults &f) { f.acceptAndNeverAnswer = true; }, false, nameNotFound},
        {"save page trickles", [](sim::HttpFaults &f) { f.trickleInterval = 20ms; }, false, nameNotFound},
        {"file never answered", [](sim::HttpFaults &f) { f.acceptAndNeverAnswer = true; }, true, timedOut},
        {"file trickles", [](sim::HttpFaults &f) { f.trickleInterval = 20ms; }, true, timedOut},
    };
    // A 20 ms trickle keeps bytes coming yet still times out, so the 400 ms limit bounds the whole
    // answer, not the gap between bytes.
    const ks::MccfgOptions limits{{100ms, 400ms}, {}};
    for (const Case &c : cases) {
        // Clears faults left by the previous case before its own are applied.
        device().setHttpFaults({});
        // Applies the fault as each ?save request is reported, so a file-only case gets its save
        // page answered normally.
        const QMetaObject::Connection stall = QObject::connect(&device(), &sim::SimulatedDevice::httpRequestReceived,
                                                               &device(), [&](const sim::RecordedHttpRequest &request) {
                                                                   if (request.target.endsWith("?save")) {
                                                                       setHttpFaults(c.fault);
                                                                   }
                                                               });
        if (!c.fileOnly) {
            setHttpFaults(c.fault);
        }
        EXPECT_EQ(failureText(mccfg_.dump(address(), limits)), c.expected) << c.name;
        // Disconnects so this case's handler cannot set faults during the next case.
        QObject::disconnect(stall);
    }
}

TEST_F(MccfgDownload, AFileCutShortIsAFailureAndNeverAFile) {
    // Each body framing must report a cut after 50 bytes as a failure.
    for (const sim::BodyFraming framing : {sim::BodyFraming::contentLength, sim::BodyFraming::chunked}) {
        device().setHttpFaults({});
        QObject::connect(&device(), &sim::SimulatedDevice::httpRequestReceived, &device(),
                         [&](const sim::RecordedHttpRequest &request) {
                             if (request.target.endsWith("?save")) {
                                 setHttpFaults([&](sim::HttpFaults &f) {
                                     f.framing = framing;
                                     f.cutBodyAfter = 50;
                                 });
                             }
                         });
        EXPECT_EQ(failureText(mccfg_.dump(address(), fast)),
                  QStringLiteral("Exception: Bad HTTP answer: the connection closed before the end of the body"));
        EXPECT_TRUE(messagesAt(ks::LogLevel::severe)
                        .endsWith(QStringLiteral("Exception: Bad HTTP answer: the connection closed before the end "
                                                 "of the body")));
        // No success record after the cut, so a partial body never becomes a file.
        EXPECT_FALSE(messagesAt(ks::LogLevel::info).last().startsWith(QStringLiteral("Cfg download successful")));
        // Removes the handler so the next framing installs only its own.
        QObject::disconnect(&device(), &sim::SimulatedDevice::httpRequestReceived, &device(), nullptr);
    }
}

TEST_F(MccfgDownload, DefaultTimeLimitsAreThoseOfAConfigurationFile) {
    const ks::MccfgOptions options;
    // The defaults are 5 s to connect and 60 s for the whole exchange.
    EXPECT_EQ(options.timeouts.connect, 5000ms);
    EXPECT_EQ(options.timeouts.exchange, 60000ms);
}

TEST_F(MccfgDownload, FileShorterThanAHeaderFailsAfterItArrived) {
    // Nine bytes, shorter than the 12-byte header.
    device().setConfiguration("too short");
    EXPECT_THROW(runUntilDone(mccfg_.dump(address(), fast)), ks::RangeError);
    // The download itself succeeds and says so; RangeError comes only when ConfigFile reads the
    // header.
    EXPECT_EQ(messagesAt(ks::LogLevel::info).last(),
              sim::onBlock(QStringLiteral("Cfg download successful (127.0.1.10 (IPv4))")));
    EXPECT_TRUE(messagesAt(ks::LogLevel::severe).last().startsWith(QStringLiteral("RangeError: ")));
}

} // namespace

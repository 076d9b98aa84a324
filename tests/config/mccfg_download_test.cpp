#include "ks_firmware_loader/src/async/exceptions.h"
#include "tools/device_sim/src/loopback_block.h"

#include <QElapsedTimer>

#include "failure_text.h"
#include "mccfg_fixture.h"
#include "run_until_done.h"

using testing_support::runUntilDone;

namespace {

const QString nameNotFound = QStringLiteral("Exception: Name not found");

class MccfgDownload : public MccfgTest {};

TEST_F(MccfgDownload, TakesTheFileThatTheSavePageNames) {
    const QByteArray stored = sim::ConfigPages::defaultConfiguration() + "stored settings";
    device().setConfiguration(stored);

    const ks::ConfigFile file = runUntilDone(mccfg_.dump(address(), fast));

    EXPECT_EQ(file.bytes(), stored);
    EXPECT_EQ(file.info().toString(), QStringLiteral("dev: 0a1b, rev: 8012"));
    EXPECT_EQ(requestedTargets(), (QList<QByteArray>{"/cfg/saveload.htm", "/dev.cfg?save"}));
    EXPECT_EQ(messagesAt(ks::LogLevel::info), (QStringList{sim::onBlock(QStringLiteral("Requesting http://127.0.1.10/dev.cfg?save")),
                                                           sim::onBlock(QStringLiteral("Cfg download successful (127.0.1.10 (IPv4))"))}));
}

TEST_F(MccfgDownload, NameGoesIntoThePathAsAnEncodedSegment) {
    setConfigFaults([](sim::ConfigFaults &f) { f.fileName = QStringLiteral("school dev.cfg"); });
    EXPECT_EQ(runUntilDone(ks::MCCFG::getFilename(address(), fast)), QStringLiteral("school dev.cfg"));
    EXPECT_EQ(runUntilDone(mccfg_.dump(address(), fast)).bytes(), device().configuration());
    EXPECT_EQ(requestedTargets().last(), QByteArray("/school%20dev.cfg?save"));
}

TEST_F(MccfgDownload, NamesThatCouldLeaveTheirSegmentAreNotFound) {
    // The name runs to the last "?" of its line, so "a?b" is what the page's "('/a?b?save')" gives.
    const QString names[] = {"../dev.cfg", "cfg/dev.cfg",  "a?b",         "dev#1.cfg",
                             "me@dev.cfg", "cfg\\dev.cfg", "dev\x01.cfg", ""};
    for (const QString &name : names) {
        device().clearRecords();
        setConfigFaults([&](sim::ConfigFaults &f) { f.fileName = name; });
        EXPECT_EQ(failureText(mccfg_.dump(address(), fast)), nameNotFound) << name.toStdString();
        EXPECT_EQ(requestedTargets(), QList<QByteArray>{"/cfg/saveload.htm"}) << name.toStdString();
    }
    EXPECT_EQ(messagesAt(ks::LogLevel::severe).size(), std::size(names));
    EXPECT_EQ(messagesAt(ks::LogLevel::severe).first(), nameNotFound);
}

TEST_F(MccfgDownload, SavePageWithoutAFileNameOrAnswerIsNameNotFound) {
    setConfigFaults([](sim::ConfigFaults &f) { f.noFileName = true; });
    EXPECT_EQ(failureText(mccfg_.dump(address(), fast)), nameNotFound);

    device().setConfigFaults({});
    setHttpFaults([](sim::HttpFaults &f) { f.statusOverride = 500; });
    EXPECT_EQ(failureText(mccfg_.dump(address(), fast)), nameNotFound);
}

TEST_F(MccfgDownload, FollowsRedirectsOnlyOnTheSameHost) {
    setConfigFaults([](sim::ConfigFaults &f) { f.fileRedirect = "/cfg/current.cfg?save"; });
    EXPECT_EQ(runUntilDone(mccfg_.dump(address(), fast)).bytes(), device().configuration());
    EXPECT_EQ(requestedTargets().last(), QByteArray("/cfg/current.cfg?save"));

    device().clearRecords();
    setConfigFaults([](sim::ConfigFaults &f) { f.fileRedirect = sim::onBlock(QByteArray("http://127.0.1.11/cfg/current.cfg?save")); });
    EXPECT_EQ(failureText(mccfg_.dump(address(), fast)), QStringLiteral("Exception: Unexpected status 302"));
    EXPECT_EQ(requestedTargets(), (QList<QByteArray>{"/cfg/saveload.htm", "/dev.cfg?save"}));
}

TEST_F(MccfgDownload, StalledDeviceFailsWithinItsLimits) {
    struct Case {
        const char *name;
        std::function<void()> stall;
        QString expected;
    };
    const Case cases[] = {
        {"never accepted", [this] { setHttpFaults([](sim::HttpFaults &f) { f.noAccept = true; }); }, nameNotFound},
        {"save page never answered",
         [this] { setHttpFaults([](sim::HttpFaults &f) { f.acceptAndNeverAnswer = true; }); }, nameNotFound},
        {"file never answered",
         [this] {
             // Stalls from the file request on: the server looks at its faults after reporting a request.
             QObject::connect(&device(), &sim::SimulatedDevice::httpRequestReceived, &device(),
                              [this](const sim::RecordedHttpRequest &request) {
                                  if (request.target.endsWith("?save")) {
                                      setHttpFaults([](sim::HttpFaults &f) { f.acceptAndNeverAnswer = true; });
                                  }
                              });
         },
         // Qt reports no sent request without a body, so the connect limit covers a silent GET.
         QStringLiteral("TimeoutException: Connection timed out")},
    };
    for (const Case &c : cases) {
        device().setHttpFaults({});
        c.stall();
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(failureText(mccfg_.dump(address(), fast)), c.expected) << c.name;
        EXPECT_LT(clock.elapsed(), 1500) << c.name;
    }
}

TEST_F(MccfgDownload, FileShorterThanAHeaderFailsAfterItArrived) {
    device().setConfiguration("too short");
    EXPECT_THROW(runUntilDone(mccfg_.dump(address(), fast)), ks::RangeError);
    EXPECT_EQ(messagesAt(ks::LogLevel::info).last(), sim::onBlock(QStringLiteral("Cfg download successful (127.0.1.10 (IPv4))")));
    EXPECT_TRUE(messagesAt(ks::LogLevel::severe).last().startsWith(QStringLiteral("RangeError: ")));
}

} // namespace

/*
 * Pulls the simulated microphone's cable at a chosen moment during three different calls: the
 * battery read of a connect, a rename, and a firmware block of a transfer. Each call must fail
 * with the link error, not with a closed-port error. Each case resets the console and remote
 * knobs, connects first if the call needs a connection, arms the pull, runs the call and then
 * waits until the connection holder is empty. After the loop, the message area must show the error
 * watch's connection-lost text and the log must hold the transfer's SEVERE line.
 */
#include "tests/mic_services/mic_services_fixture.h"

#include "ks_tidewell_app/src/features/mic_update/application/mic_error_watch.h"
#include "ks_tidewell_app/src/features/mic_update/application/mic_name_service.h"
#include "ks_tidewell_app/src/features/mic_update/application/mic_update_service.h"

#include "tools/device_sim/src/cua_builder.h"

#include <QFile>

#include <functional>

namespace mic_services_test {
namespace {

constexpr quint16 kMicDeviceType = 0x00ab;

class MicUnplugTest : public MicServicesTest {
protected:
    // Writes an archive with one 2000-byte firmware entry into the fixture's socket directory and
    // returns its path, so the transfer has several blocks and the block pull has one to hit.
    QString archiveFile() {
        sim::CuaBuilder builder;
        builder.info(kMicDeviceType).entry(QStringLiteral("mic.cyacd"), QByteArray(2000, '\x5a'));
        const QString path = socketDir.filePath(QStringLiteral("mic.cua"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(builder.build());
        return path;
    }

    std::shared_ptr<tidewell::MicUpdateService> updateService() {
        tidewell::MicUpdateTimings timings;
        // Console replies wait only the fixture's kReplyTimeout instead of the loader's default.
        timings.loader.consoleTimeout = kReplyTimeout;
        return std::make_shared<tidewell::MicUpdateService>(container, timings);
    }
};

// The error watch listens first and closes the port while the link error is delivered; the call
// that waits behind it must still see the link error, not the closed port.
TEST_F(MicUnplugTest, ACablePulledWhileACallWaitsFailsTheCallWithTheLinkError) {
    const struct {
        QString during;
        bool connectedBefore;
        std::function<void(micsim::SimulatedMicrophone &)> pullAt;
        std::function<QCoro::Task<>()> call;
        QString error;
    } cases[] = {
        {"the battery read of a connect", false,
         [](micsim::SimulatedMicrophone &mic) { mic.console().unplugOnLine = QStringLiteral("battery"); },
         [this] { return connectionService()->connect(kMicPort, std::nullopt); },
         "batteryLvl: Was the serial device unpluged?"},
        {"a rename", true,
         [](micsim::SimulatedMicrophone &mic) { mic.console().unplugOnLine = QStringLiteral("name \"Hall\""); },
         [this] { return std::make_shared<tidewell::MicNameService>(container, kReplyTimeout)->set("Hall"); },
         "setName: Was the serial device unpluged?"},
        {"a firmware block", true,
         [](micsim::SimulatedMicrophone &mic) { mic.remoteKnobs().unplugOnRequest = ks::MicCmd::fileDownloadDataInd; },
         [this] { return updateService()->transfer(archiveFile()); },
         "Exception: Was the serial device unpluged?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.during.toStdString());
        // Fresh knobs for each case, so the previous case's pull point cannot fire again.
        microphone.console() = micsim::ConsoleKnobs();
        microphone.remoteKnobs() = micsim::RemoteKnobs();
        if (c.connectedBefore) {
            // Rename and transfer need a live connection first; the connect case must start
            // unconnected because the connect itself is the call under test.
            ASSERT_NE(connect(), nullptr);
        }
        c.pullAt(microphone);
        EXPECT_EQ(failureOf(c.call()), c.error);
        // The error watch clears the connection holder after the link error, and the next case's
        // connect relies on starting from that empty state.
        EXPECT_TRUE(waitUntil([this] { return connectionRepo()->state() == nullptr; }));
    }
    // Checked once after the loop, because each lost link sets the same message.
    EXPECT_EQ(messageArea.message(), tidewell::MicErrorWatch::kConnectionLost);
    EXPECT_TRUE(logs.lines.contains(QStringLiteral("SEVERE Firmware transfer failed: Exception: Was the serial device unpluged?")));
}

} // namespace
} // namespace mic_services_test

/*
 * Runs MicrochipLoader updates against one simulated device whose bootloader is set to drop, lose
 * or refuse answers, and checks the events each run emits. update() builds a loader, subscribes to
 * its job's event stream before starting the job, and blocks until the stream closes. Each test
 * sets faults or timings first and inspects the device, its recorded requests and the captured log
 * afterwards. Timeouts that a test expects to hit are shortened one at a time from ownTimings to
 * fastTimings. SetUp and TearDown start and stop the shared simulated network around each test.
 */
#include "ks_firmware_loader/src/cnap/udp_socket.h"
#include "ks_firmware_loader/src/firmware/microchip_loader.h"

#include "tools/device_sim/src/bootloader_codes.h"
#include "tools/device_sim/src/cua_builder.h"
#include "tools/device_sim/src/firmware_image_builder.h"
#include "tools/device_sim/src/simulated_network.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "fast_bootloader_timings.h"
#include "log_capture.h"
#include "run_until_done.h"
#include "loader_test_support.h"
#include "wait_for_completer.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;
namespace command = sim::BootloaderCommand;

namespace {

using testing_support::archiveOf;
using testing_support::kDeviceType;

ks::LoaderTimings fastTimings() { return testing_support::fastLoaderTimings(); }
ks::LoaderTimings ownTimings() { return testing_support::ownLoaderTimings(); }

// A one-entry archive holding the given bytes as fw.bin.
std::shared_ptr<const ks::CuaArchive> oneFile(const QByteArray &firmware) {
    return archiveOf({{QStringLiteral("fw.bin"), firmware}});
}

// The expected event text: status(t, "running") gives "Target: t, State:
// MicrochipUpdateStep.running".
QString status(const QString &target, const char *step) {
    return QStringLiteral("Target: %1, State: MicrochipUpdateStep.%2").arg(target, QLatin1String(step));
}

class LoaderFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        network.start();
        device().setRestartDelay(20ms);
    }
    void TearDown() override {
        // Delivers events still posted while the network is still running.
        QCoreApplication::sendPostedEvents();
        network.stop();
    }

    sim::SimulatedDevice &device() { return network.device(0); }
    QString target() { return device().address().toString(); }

    // The events of one run, until its stream closes; seen is told the events so far after each.
    QStringList update(std::shared_ptr<const ks::CuaArchive> archive, QStringList targets,
                       ks::LoaderTimings timings = ownTimings(),
                       const std::function<void(const QStringList &)> &seen = {}) {
        QStringList events;
        const ks::MicrochipLoader loader(logger, std::move(archive), QStringLiteral("mirtavo"), timings);
        ks::Completer<> closed;
        ks::UpdateJob job = loader.update(std::move(targets));
        // Subscribed before start() so no early event is missed; the last callback completes
        // closed when the stream ends.
        const ks::Subscription subscription = job.events().listen(
            [&](const ks::LoaderEvent &event) {
                events.append(ks::toString(event));
                if (seen) {
                    seen(events);
                }
            },
            {}, [&] { closed.complete(); });
        job.start();
        // Blocks until the stream closes, so events holds the whole run.
        testing_support::waitFor(closed);
        return events;
    }

    void setCommandFaults(quint8 code, const std::function<void(sim::BootloaderCommandFaults &)> &change) {
        // A fresh BootloaderFaults on each call, so faults set earlier on the device are replaced
        // rather than added to.
        sim::BootloaderFaults faults;
        change(faults.commands[code]);
        device().setBootloaderFaults(faults);
    }

    QByteArray lastRequestData(quint8 code) {
        // Keeps the data of the last matching request, or returns an empty array if the command
        // was never sent.
        QByteArray data;
        for (const auto &request : device().bootloaderRequests()) {
            if (request.command == code) {
                data = request.data;
            }
        }
        return data;
    }

    sim::SimulatedNetwork network{1, 60};
    testing_support::LogCapture capture{QStringLiteral("loader_faults_test")};
    ks::Logger &logger = capture.logger();
    QStringList &log = capture.lines;
};

TEST_F(LoaderFaultsTest, ACommandThatIsNeverAnsweredIsAConnectionTimeout) {
    const struct {
        const char *name;
        quint8 code;
        std::chrono::milliseconds ks::McfwuTimings::*limit;
    } commands[] = {
        {"RESERVE_DEVICE", command::reserveDevice, &ks::McfwuTimings::reserveTimeout},
        {"ERASE_FLASH", command::eraseFlash, &ks::McfwuTimings::eraseTimeout},
        {"READ_PROGRAM_CRC", command::readProgramCrc, &ks::McfwuTimings::crcTimeout},
    };
    sim::DeviceIdentity identity = device().identity();
    identity.bootloader.blMajor = 2;
    device().setIdentity(identity);
    for (const auto &[name, code, limit] : commands) {
        // Each row starts with the device in application mode.
        device().setMode(sim::DeviceMode::application);
        // Dropping the first 1000 answers outlasts every retry, so the command is never answered
        // in this run.
        setCommandFaults(code, [](sim::BootloaderCommandFaults &f) { f.dropFirstAnswers = 1000; });
        // Only the unanswered command is waited out on a short limit.
        ks::LoaderTimings timings = ownTimings();
        // The member pointer picks this row's limit, for example eraseTimeout for ERASE_FLASH, and
        // shortens only that one.
        timings.mcfwu.*limit = fastTimings().mcfwu.*limit;
        const QStringList events = update(oneFile(sim::FirmwareImageBuilder().records(2).build()), {target()}, timings);
        EXPECT_EQ(events.last(), status(target(), "connectionTimeout")) << name;
        // The timeout is reported exactly once and is the run's last event.
        EXPECT_EQ(events.filter(QStringLiteral("connectionTimeout")).size(), 1) << name;
    }
}

TEST_F(LoaderFaultsTest, AnEraseRefusedWithAStatusIsAFailure) {
    setCommandFaults(command::eraseFlash,
                     [](sim::BootloaderCommandFaults &f) { f.forceStatus = sim::BootloaderStatus::commandIgnored; });
    const QStringList events = update(oneFile(sim::FirmwareImageBuilder().records(2).build()), {target()});
    // A refused erase ends the run right after the bootloader step, and the flash is left
    // unprogrammed.
    EXPECT_EQ(events,
              (QStringList{status(target(), "waiting"), status(target(), "bootloader"), status(target(), "failure")}));
    EXPECT_FALSE(device().programmed());
}

TEST_F(LoaderFaultsTest, APortPoolThatGivesUpEndsTheRunWithoutEvents) {
    std::vector<std::unique_ptr<QUdpSocket>> held;
    // Takes every free port from the shared pool so the loader cannot get one.
    while (!ks::UDPSocketPurse::instance().freePorts().empty()) {
        held.push_back(runUntilDone(ks::UDPSocketPurse::instance().aquireSocket()));
    }
    ks::LoaderTimings timings = ownTimings();
    // A short retry policy so the loader gives up quickly.
    timings.portRetry = ks::RetryOptions{2, 1ms, 0.0, 2ms};

    const QStringList events = update(oneFile(sim::FirmwareImageBuilder().records(1).build()), {target()}, timings);

    // Giving up closes the stream with no events, logs one error and sends the device no HTTP
    // request.
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(log.filter(QStringLiteral("INFO Error returned from ")).size(), 1);
    EXPECT_TRUE(device().httpRequests().isEmpty());
    // Returns the ports to the shared pool so later tests can acquire them.
    for (auto &socket : held) {
        ks::UDPSocketPurse::instance().releaseSocket(std::move(socket));
    }
}

TEST_F(LoaderFaultsTest, AFrameRetriedAfterALostAnswerLeavesTheRightProgram) {
    const sim::FirmwareImageBuilder firmware = sim::FirmwareImageBuilder().records(45);
    // The first two PROGRAM_FLASH answers are lost, so those frames are sent again.
    setCommandFaults(command::programFlash, [](sim::BootloaderCommandFaults &f) { f.loseFirstAnswers = 2; });
    // The two lost answers are waited out on a short limit.
    ks::LoaderTimings timings = ownTimings();
    timings.mcfwu.programTimeout = fastTimings().mcfwu.programTimeout;

    const QStringList events = update(oneFile(firmware.build()), {target()}, timings);

    EXPECT_EQ(events.last(), status(target(), "running"));
    // The flash must equal the records' bytes exactly, which shows the resent frames left the
    // right program.
    EXPECT_EQ(device().flashImage(), firmware.recordBytes());
}

TEST_F(LoaderFaultsTest, AnArchiveWithoutFirmwareFilesFailsBeforeTheDeviceIsTouched) {
    const QStringList events = update(archiveOf({}), {target()});
    // Empty archive: the only event is a failure, with no request to the device and no mode
    // change.
    EXPECT_EQ(events, QStringList{status(target(), "failure")});
    EXPECT_EQ(log.filter(QStringLiteral("Firmware archive holds no firmware files")).size(), 1);
    EXPECT_TRUE(device().httpRequests().isEmpty());
    EXPECT_TRUE(device().bootloaderRequests().isEmpty());
    EXPECT_EQ(device().mode(), sim::DeviceMode::application);
}

TEST_F(LoaderFaultsTest, AProgramLengthWhoseSubtractionBorrowsIsSentWhole) {
    const sim::FirmwareImageBuilder firmware = sim::FirmwareImageBuilder().records(1).start(0x000000F0);
    // Guards that the builder still produces the trailer this case depends on.
    ASSERT_EQ(firmware.trailer().mid(4, 4), QByteArray::fromHex("08010000"));

    const QStringList events = update(oneFile(firmware.build()), {target()});

    EXPECT_EQ(events.last(), status(target(), "running"));
    // Bytes 4 to 7 of the last READ_PROGRAM_CRC request must carry the program length in full.
    EXPECT_EQ(lastRequestData(command::readProgramCrc).mid(4, 4), QByteArray::fromHex("18000000"));
}

// The device stays in its restart until the online probe has been refused twice.
TEST_F(LoaderFaultsTest, RefusalsWhileTheDeviceRestartsDoNotUseUpTheOnlineProbe) {
    const QString waiting = QStringLiteral("waiting, Attempts: (");
    // Each refused probe waits out the connect limit, so it is short. The device starts in its
    // bootloader, so that no trigger answer has to come within it.
    ks::LoaderTimings timings = ownTimings();
    timings.http = fastTimings().http;
    // Runs once with the bootloader ignoring the reset-run command and once with it answering.
    for (const bool answersResetRun : {false, true}) {
        device().setMode(sim::DeviceMode::bootloader);
        // The device begins in its bootloader and holds its restart, so online probes are refused
        // until it is released.
        device().holdRestart();
        sim::BootloaderFaults faults;
        faults.answerResetRun = answersResetRun;
        device().setBootloaderFaults(faults);
        // Releases the restart once the second waiting event arrives, so the loader has to survive
        // two refused probes.
        const auto releaseAfterTwoRefusals = [this, &waiting](const QStringList &events) {
            if (events.filter(waiting).size() == 2) {
                device().releaseRestart();
            }
        };

        const QStringList events = update(oneFile(sim::FirmwareImageBuilder().records(1).build()), {target()}, timings,
                                          releaseAfterTwoRefusals);

        EXPECT_EQ(events.last(), status(target(), "running")) << answersResetRun;
        // More than one waiting event shows the refused probes were retried rather than ending the
        // run.
        EXPECT_GT(events.filter(waiting).size(), 1) << answersResetRun;
    }
}

TEST_F(LoaderFaultsTest, ATargetWithALeadingZeroIsNoAddressAndEndsTheRun) {
    // Read as octal, the last octet 060 would be 48: another device.
    const QString octal = target().section(u'.', 0, 2) + QStringLiteral(".060");
    const QStringList events = update(oneFile(sim::FirmwareImageBuilder().records(1).build()), {octal, target()});
    // One bad target ends the whole run before any event, even for the valid target after it.
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(
        log.filter(QStringLiteral("INFO Error returned from Invalid argument(s): Invalid internet address ") + octal)
            .size(),
        1);
    EXPECT_TRUE(device().httpRequests().isEmpty());
}

} // namespace

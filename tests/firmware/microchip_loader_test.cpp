/*
 * Runs ks::MicrochipLoader against devices on a simulated network and checks what each run
 * published and what each device received. The fixture starts the network before each test and
 * stops it afterwards. update() builds a loader for an archive and a target list, records every
 * event the job publishes, starts the job and blocks until the job's event stream closes, so each
 * test inspects a finished run. Tests then read a device's recorded bootloader requests by command
 * byte, its HTTP requests, its flash and mode, the captured log and the UDP port purse. A free
 * count of 100 after a run shows that every borrowed port came back.
 */
#include "ks_firmware_loader/src/cnap/cnap_socket.h"
#include "ks_firmware_loader/src/async/fine_timer_slack.h"
#include "ks_firmware_loader/src/async/sleep.h"
#include "ks_firmware_loader/src/firmware/microchip_loader.h"
#include "ks_firmware_loader/src/models/microchip_update_progress.h"
#include "ks_firmware_loader/src/models/update_status.h"

#include "tools/device_sim/src/cua_builder.h"
#include "tools/device_sim/src/firmware_image_builder.h"
#include "tools/device_sim/src/simulated_network.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "fast_bootloader_timings.h"
#include "log_capture.h"
#include "run_until_done.h"
#include "wait_until.h"
#include "loader_test_support.h"
#include "wait_for_completer.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;

namespace {

using testing_support::kDeviceType;

// Most tests copy single limits from fastTimings into otherwise own timings, so that only the
// limit the test runs out is shrunk.
ks::LoaderTimings fastTimings() { return testing_support::fastLoaderTimings(); }
ks::LoaderTimings ownTimings() { return testing_support::ownLoaderTimings(); }

// What update() gathered from one run. events holds each event's text in order, and records holds
// the events themselves at the same indexes, so records[k] is the event whose text is events[k].
struct UpdateRun {
    QStringList events;
    QList<ks::LoaderEvent> records;
    // The loop thread's timer slack as each frame's progress was published.
    QList<unsigned long> slackAtProgress;
};

class MicrochipLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        network.start();
        for (int i = 0; i < network.count(); ++i) {
            // Back before the online probe starts, as a real device is after its second of RESET_RUN.
            network.device(i).setRestartDelay(20ms);
        }
    }
    void TearDown() override {
        // Delivers the events still queued on this thread before the network stops, so nothing
        // posted during the test is left pending against stopped devices.
        QCoreApplication::sendPostedEvents();
        network.stop();
    }

    sim::SimulatedDevice &device(int i = 0) { return network.device(i); }
    QString target(int i = 0) { return device(i).address().toString(); }

    // Lets fixture tests call the shared helper unqualified. The type defaults to kDeviceType, the
    // simulated bootloader's own, so only a test passing another type makes a mismatch.
    static std::shared_ptr<const ks::CuaArchive> archiveOf(const QList<std::pair<QString, QByteArray>> &files,
                                                           quint16 type = kDeviceType) {
        return testing_support::archiveOf(files, type);
    }

    // Blocks until the job's event stream closes: the third listener argument completes closed,
    // and waitFor waits on it. The loader and the job live only inside this call, so a returned
    // run is finished. Timings default to the program's own.
    UpdateRun update(std::shared_ptr<const ks::CuaArchive> archive, QStringList targets,
                     ks::LoaderTimings timings = ownTimings()) {
        UpdateRun run;
        const ks::MicrochipLoader loader(logger, std::move(archive), QStringLiteral("mirtavo"), timings);
        ks::Completer<> closed;
        ks::UpdateJob job = loader.update(std::move(targets));
        const ks::Subscription subscription = job.events().listen(
            [&](const ks::LoaderEvent &event) {
                run.events.append(ks::toString(event));
                run.records.append(event);
                if (std::holds_alternative<ks::MicrochipUpdateProgress>(event)) {
                    run.slackAtProgress.append(ks::FineTimerSlack::currentSlackNanoseconds());
                }
            },
            {}, [&] { closed.complete(); });
        job.start();
        testing_support::waitFor(closed);
        return run;
    }

    // Copies the whole identity, lets change edit only its bootloader part and writes it back, so
    // the identity's other fields keep their values.
    void setBootloader(int i, const std::function<void(sim::BootloaderIdentity &)> &change) {
        sim::DeviceIdentity identity = device(i).identity();
        change(identity.bootloader);
        device(i).setIdentity(identity);
    }

    // Gives the command byte of each bootloader request the device recorded, in the order they
    // arrived. Tests compare these as whole sequences.
    QList<quint8> bootloaderCommands(int i = 0) {
        QList<quint8> commands;
        for (const auto &request : device(i).bootloaderRequests()) {
            commands.append(request.command);
        }
        return commands;
    }

    sim::SimulatedNetwork network{2, 40};
    // Captures the lines logged under the loader_test name. log aliases the captured lines, which
    // tests filter and clear between cases.
    testing_support::LogCapture capture{QStringLiteral("loader_test")};
    ks::Logger &logger = capture.logger();
    QStringList &log = capture.lines;
};

// Gives the text that ks::toString produces for a step event. For example, status(t, "running")
// gives "Target: <t>, State: MicrochipUpdateStep.running".
QString status(const QString &target, const char *step) {
    return QStringLiteral("Target: %1, State: MicrochipUpdateStep.%2").arg(target, QLatin1String(step));
}

TEST_F(MicrochipLoaderTest, UpdatesADeviceFromItsApplicationBackToItsApplication) {
    sim::FirmwareImageBuilder firmware;
    // 45 records go out in frames of at most 20 records: 20, 20 and 5. Progress after each frame
    // is therefore 20/45 = 44.44%, 40/45 = 88.89% and 45/45 = 100.00%.
    firmware.records(45).version("3.0.0");
    UpdateRun run = update(archiveOf({{QStringLiteral("fw.bin"), firmware.build()}}), {target()}, ks::LoaderTimings{});

    const QString t = target();
    EXPECT_EQ(run.events,
              (QStringList{status(t, "waiting"), status(t, "bootloader"), status(t, "uploading"),
                           QStringLiteral("Target %1, File 1 of 1: 44.44%").arg(t),
                           QStringLiteral("Target %1, File 1 of 1: 88.89%").arg(t),
                           QStringLiteral("Target %1, File 1 of 1: 100.00%").arg(t), status(t, "resetRun"),
                           status(t, "waiting") + QStringLiteral(", Attempts: (40)"), status(t, "running")}));
    // Index 5 is the third progress event, because three step events come before the three
    // percentages.
    EXPECT_EQ(std::get<ks::MicrochipUpdateProgress>(run.records[5]).percent(), 100.0);
    // The device holds exactly the records and runs the new firmware.
    EXPECT_EQ(device().flashImage(), firmware.recordBytes());
    EXPECT_EQ(device().mode(), sim::DeviceMode::application);
    {
        // Reads the version back over CNAP inside its own scope, so the socket is gone before the
        // request checks that follow.
        auto socket = runUntilDone(ks::CNAPSocket::connect(device().address()));
        EXPECT_EQ(runUntilDone(socket->getDevice())->fwVer, QStringLiteral("3.0.0"));
    }

    QList<int> recordsPerFrame;
    QByteArray crcRequest;
    for (const auto &request : device().bootloaderRequests()) {
        // Each 0x20 request's data is a 6-byte head plus 24 bytes per record. A full frame is 6 +
        // 20 × 24 = 486 bytes, which counts (486 - 6) / 24 = 20 records.
        if (request.command == 0x20) {
            recordsPerFrame.append(static_cast<int>((request.data.size() - 6) / 24));
        } else if (request.command == 0x30) {
            crcRequest = request.data;
        }
    }
    EXPECT_EQ(recordsPerFrame, (QList<int>{20, 20, 5}));
    // The 0x30 request must match the image's trailer except for bytes 4 to 7, which are set to
    // the value below.
    QByteArray expectedCrcRequest = firmware.trailer();
    expectedCrcRequest.replace(4, 4, QByteArray::fromHex("38040000"));
    EXPECT_EQ(crcRequest, expectedCrcRequest);
    EXPECT_EQ(bootloaderCommands(), (QList<quint8>{0x01, 0x10, 0x20, 0x20, 0x20, 0x30, 0x02}));
    EXPECT_EQ(device().httpRequests().first().target, QByteArray("/update.cgi"));
    EXPECT_TRUE(log.contains(QStringLiteral("INFO All targets processed on socket")));
    EXPECT_EQ(ks::UDPSocketPurse::instance().freePorts().size(), 100u);
}

// The kernel's default slack would stretch every 1 ms pause between frames by up to 50 µs.
TEST_F(MicrochipLoaderTest, FramesArePacedWithFineTimerSlackAndTheThreadsOwnComesBack) {
    const unsigned long own = ks::FineTimerSlack::currentSlackNanoseconds();
    sim::FirmwareImageBuilder firmware;
    firmware.records(45);
    // Two targets of 45 records give three frames each, six progress events in all, and each of
    // them must see the fine slack.
    const UpdateRun run = update(archiveOf({{QStringLiteral("fw.bin"), firmware.build()}}), {target(), target(1)});
    ASSERT_EQ(run.events.filter(QStringLiteral("MicrochipUpdateStep.running")),
              (QStringList{status(target(0), "running"), status(target(1), "running")}));
    EXPECT_EQ(run.slackAtProgress, QList<unsigned long>(6, ks::FineTimerSlack::kSlackNanoseconds));
    // After the run the thread is back on the slack it had before the run.
    EXPECT_EQ(ks::FineTimerSlack::currentSlackNanoseconds(), own);
}

// As when the window closes during an update: the run stops at its next wait, sends nothing
// more and gives its port back.
TEST_F(MicrochipLoaderTest, DroppingTheJobMidwayStopsSendingAndReturnsThePort) {
    // 4000 records take 200 frames at 20 records each, so the job is still sending when it is
    // dropped.
    const ks::MicrochipLoader loader(logger, archiveOf({{QStringLiteral("fw.bin"),
                                                         sim::FirmwareImageBuilder().records(4000).build()}}),
                                     QStringLiteral("mirtavo"), ownTimings());
    auto job = std::make_unique<ks::UpdateJob>(loader.update({target()}));
    int progressEvents = 0;
    const ks::Subscription subscription = job->events().listen([&](const ks::LoaderEvent &event) {
        // The job is dropped from inside its own listener on the third progress event. The count
        // staying at 3 also shows that no later progress arrived.
        if (std::holds_alternative<ks::MicrochipUpdateProgress>(event) && ++progressEvents == 3) {
            job.reset();
        }
    });
    job->start();
    testing_support::waitUntil([&] { return !job; }, 5s);
    ASSERT_FALSE(job);
    // There are two 100 ms pauses. The first lets any request already in flight land, and the
    // second must add none.
    runUntilDone(ks::sleepFor(100ms, ks::CancelToken()));
    const auto requestsAfterDrop = device().bootloaderRequests().size();
    runUntilDone(ks::sleepFor(100ms, ks::CancelToken()));
    EXPECT_EQ(device().bootloaderRequests().size(), requestsAfterDrop);
    // Fewer than 20 requests means sending stopped within a few frames of the drop, far short of
    // the 200 frames.
    EXPECT_LT(requestsAfterDrop, 20);
    EXPECT_EQ(progressEvents, 3);
    EXPECT_EQ(ks::UDPSocketPurse::instance().freePorts().size(), 100u);
}

// The message names both types in lower-case hex without leading zeros.
TEST_F(MicrochipLoaderTest, ADeviceOfAnotherTypeIsResetAndFails) {
    // In the second case both types have leading zero digits, which the logged text drops: 0x01a2
    // is printed as 0x1a2.
    const struct {
        quint16 device;
        quint16 archive;
        const char *logged;
    } cases[] = {
        {0x1a2c, 0x1a2b, "Cannot update device of type 0x1a2c with software for type 0x1a2b"},
        {0x01a2, 0x0fff, "Cannot update device of type 0x1a2 with software for type 0xfff"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.logged);
        // Each case starts from empty device records, the device in its application and an empty
        // log, so the checks see only this case's run.
        device().clearRecords();
        device().setMode(sim::DeviceMode::application);
        log.clear();
        setBootloader(0, [&c](auto &b) { b.devTypeId = c.device; });
        const UpdateRun run =
            update(archiveOf({{QStringLiteral("fw.bin"), sim::FirmwareImageBuilder().records(2).build()}}, c.archive),
                   {target()});
        const QString t = target();
        EXPECT_EQ(run.events, (QStringList{status(t, "waiting"), status(t, "resetRun"), status(t, "failure")}));
        EXPECT_EQ(log.filter(QLatin1String(c.logged)).size(), 1);
        // Asked who it is and sent back to its application, nothing erased or written.
        EXPECT_EQ(bootloaderCommands(), (QList<quint8>{0x01, 0x02}));
        // The device returns to its application only after the run has reported failure, so its
        // mode is waited for rather than read at once.
        EXPECT_TRUE(testing_support::waitUntil([this] { return device().mode() == sim::DeviceMode::application; }, 5s));
    }
}

TEST_F(MicrochipLoaderTest, OnlyBootloaderTwoIsReservedBeforeTheErase) {
    // Bootloader major 2 gets 0x06 between 0x01 and the 0x10 erase. Majors 1 and 3 go straight
    // from 0x01 to 0x10 and then to the first 0x20 frame.
    for (const int major : {1, 2, 3}) {
        device().clearRecords();
        device().setMode(sim::DeviceMode::application);
        setBootloader(0, [major](auto &b) { b.blMajor = static_cast<quint8>(major); });
        const UpdateRun run =
            update(archiveOf({{QStringLiteral("fw.bin"), sim::FirmwareImageBuilder().records(1).build()}}), {target()});
        EXPECT_EQ(run.events.last(), status(target(), "running")) << major;
        const QList<quint8> commands = bootloaderCommands();
        EXPECT_EQ(commands.mid(0, 3),
                  major == 2 ? (QList<quint8>{0x01, 0x06, 0x10}) : (QList<quint8>{0x01, 0x10, 0x20}))
            << major;
    }
}

TEST_F(MicrochipLoaderTest, ADeviceThatNeverComesBackFailsAfterFortyProbes) {
    // The device starts in its bootloader and refuses HTTP, so the trigger fails and the device is
    // never seen online. Every probe therefore runs out.
    device().setMode(sim::DeviceMode::bootloader);
    sim::HttpFaults refusing;
    refusing.refuseConnections = true;
    device().setHttpFaults(refusing);
    // Each refused probe waits out the connect limit; a late bootloader answer would add a wait.
    ks::LoaderTimings timings = ownTimings();
    timings.http = fastTimings().http;
    const UpdateRun run = update(
        archiveOf({{QStringLiteral("fw.bin"), sim::FirmwareImageBuilder().records(1).build()}}), {target()}, timings);
    // The attempt counter counts down from 40 on the first waiting event to 1 on the last.
    const QStringList waits = run.events.filter(QStringLiteral("waiting, Attempts: ("));
    ASSERT_EQ(waits.size(), 40);
    EXPECT_TRUE(waits.first().endsWith(QStringLiteral("(40)")));
    EXPECT_TRUE(waits.last().endsWith(QStringLiteral("(1)")));
    EXPECT_EQ(run.events.last(), status(target(), "failure"));
    // Both the failed trigger and the failed return are logged exactly once.
    EXPECT_EQ(log.filter(QStringLiteral("Cannot trigger device Bootloader mode via HTTP")).size(), 1);
    EXPECT_EQ(log.filter(QStringLiteral("Target failed to come back online after update")).size(), 1);
}

TEST_F(MicrochipLoaderTest, ASilentBootloaderIsAConnectionTimeout) {
    sim::HttpFaults noTrigger;
    // The trigger is answered with status 200, and the bootloader then stays silent.
    noTrigger.triggerStatus = 200;
    device().setHttpFaults(noTrigger);
    // Only the bootloader's silence is waited out on a short limit.
    ks::LoaderTimings timings = ownTimings();
    timings.bootInfoTimeout = fastTimings().bootInfoTimeout;
    const UpdateRun run = update(
        archiveOf({{QStringLiteral("fw.bin"), sim::FirmwareImageBuilder().records(1).build()}}), {target()}, timings);
    // The run gives 41 events: one plain waiting event, 39 retries counting up from 1, then
    // connectionTimeout. These attempts count up, whereas the online probes after an update count
    // down.
    ASSERT_EQ(run.events.size(), 41);
    EXPECT_EQ(run.events.first(), status(target(), "waiting"));
    for (int retry = 1; retry <= 39; ++retry) {
        EXPECT_EQ(run.events[retry], status(target(), "waiting") + QStringLiteral(", Attempts: (%1)").arg(retry));
    }
    EXPECT_EQ(run.events.last(), status(target(), "connectionTimeout"));
}

TEST_F(MicrochipLoaderTest, AFailedTargetDoesNotStopTheNext) {
    // Device 0 reports type 0x0001, which does not match the archive's kDeviceType, so only device
    // 0 fails and device 1 is still updated.
    setBootloader(0, [](auto &b) { b.devTypeId = 0x0001; });
    const UpdateRun run =
        update(archiveOf({{QStringLiteral("fw.bin"), sim::FirmwareImageBuilder().records(1).build()}}),
               {target(0), target(1)});
    EXPECT_EQ(run.events.filter(QStringLiteral("failure")), (QStringList{status(target(0), "failure")}));
    EXPECT_EQ(run.events.last(), status(target(1), "running"));
}

TEST_F(MicrochipLoaderTest, FailuresMidWayEndTheTarget) {
    struct Case {
        const char *name;
        std::function<void()> fault;
        QByteArray firmware;
        const char *logged;
        ks::LoaderTimings timings;
    };
    // Only the frames a dead device never answers are waited out on a short limit.
    ks::LoaderTimings shortProgramWait = ownTimings();
    // Only programTimeout is shrunk, because the dying device stops answering after its first
    // program frame.
    shortProgramWait.mcfwu.programTimeout = fastTimings().mcfwu.programTimeout;
    const Case cases[] = {
        {"dies while programming",
         [this] {
             sim::BootloaderFaults dying;
             dying.dieAfterProgramFrames = 1;
             device().setBootloaderFaults(dying);
         },
         sim::FirmwareImageBuilder().records(45).build(), "Program Flash error", shortProgramWait},
        {"wrong program CRC", [] {}, sim::FirmwareImageBuilder().records(3).wrongCrc().build(),
         "Program CRC verification failed", ownTimings()},
    };
    for (const auto &c : cases) {
        // Each case first clears earlier faults and puts the device in its application, then
        // applies its own fault.
        device().setBootloaderFaults({});
        device().setMode(sim::DeviceMode::application);
        c.fault();
        log.clear();
        const UpdateRun run = update(archiveOf({{QStringLiteral("fw.bin"), c.firmware}}), {target()}, c.timings);
        EXPECT_EQ(run.events.last(), status(target(), "failure")) << c.name;
        EXPECT_EQ(log.filter(QLatin1String(c.logged)).size(), 1) << c.name;
    }
}

TEST_F(MicrochipLoaderTest, EveryFileOfTheArchiveIsWrittenInOrderWithItsOwnBootInformation) {
    // The first file is a new bootloader: the device restarts into it once, then into its application.
    bool restartedIntoBootloader = false;
    // After the first file is programmed, the device's first return to its application is turned
    // into a return to its bootloader, once, as a new bootloader would do. The second file then
    // gets a full 0x01 to 0x02 sequence of its own.
    QObject::connect(&device(), &sim::SimulatedDevice::modeChanged, &device(), [&](sim::DeviceMode mode) {
        if (mode == sim::DeviceMode::application && !restartedIntoBootloader && device().programmed()) {
            restartedIntoBootloader = true;
            device().setMode(sim::DeviceMode::bootloader);
        }
    });
    const QByteArray first = sim::FirmwareImageBuilder().records(2).build();
    const QByteArray second = sim::FirmwareImageBuilder().records(1).start(0x8000).build();
    const UpdateRun run =
        update(archiveOf({{QStringLiteral("boot.bin"), first}, {QStringLiteral("app.bin"), second}}), {target()});
    EXPECT_EQ(run.events.filter(QStringLiteral("File ")),
              (QStringList{QStringLiteral("Target %1, File 1 of 2: 100.00%").arg(target()),
                           QStringLiteral("Target %1, File 2 of 2: 100.00%").arg(target())}));
    // The two command sequences are identical, one per file, and each ends with 0x02.
    EXPECT_EQ(bootloaderCommands(), (QList<quint8>{0x01, 0x10, 0x20, 0x30, 0x02, 0x01, 0x10, 0x20, 0x30, 0x02}));
    EXPECT_EQ(run.events.last(), status(target(), "running"));
}

TEST_F(MicrochipLoaderTest, AFileShorterThanOneRecordFailsBeforeAnythingIsTouched) {
    // The first file is valid. The second is 23 bytes, one short of the 24 bytes a record takes in
    // a frame, so the whole archive is refused before any device is contacted.
    const UpdateRun run = update(archiveOf({{QStringLiteral("ok.bin"), sim::FirmwareImageBuilder().records(1).build()},
                                            {QStringLiteral("short.bin"), QByteArray(23, 'x')}}),
                                 {target()});
    EXPECT_EQ(run.events, (QStringList{status(target(), "failure")}));
    EXPECT_TRUE(device().httpRequests().isEmpty());
    EXPECT_TRUE(device().bootloaderRequests().isEmpty());
}

TEST_F(MicrochipLoaderTest, ATargetThatIsNoAddressEndsTheRun) {
    // "10.0.0" is not a full IPv4 address. The run ends with no event, and the valid second target
    // is never contacted either.
    const UpdateRun run =
        update(archiveOf({{QStringLiteral("fw.bin"), sim::FirmwareImageBuilder().records(1).build()}}),
               {QStringLiteral("10.0.0"), target()});
    EXPECT_TRUE(run.events.isEmpty());
    EXPECT_EQ(log.filter(QStringLiteral("INFO Error returned from ")).size(), 1);
    EXPECT_TRUE(device().httpRequests().isEmpty());
}

TEST_F(MicrochipLoaderTest, ExitBootloaderReturnsItsPortEitherWay) {
    // Device 0 is in its bootloader and answers 0x01, 0x06 and 0x02. Device 1 is never put in its
    // bootloader, so the call to it times out.
    device().setMode(sim::DeviceMode::bootloader);
    const ks::McfwuTimings timings = ownTimings().mcfwu;
    runUntilDone(ks::MicrochipLoader::exitBootloader(device().address(), logger, timings));
    EXPECT_EQ(bootloaderCommands(), (QList<quint8>{0x01, 0x06, 0x02}));
    EXPECT_EQ(ks::UDPSocketPurse::instance().freePorts().size(), 100u);
    EXPECT_TRUE(log.contains(QStringLiteral("INFO Target: %1, Exit bootloader").arg(target())));

    EXPECT_THROW(runUntilDone(ks::MicrochipLoader::exitBootloader(device(1).address(), ks::Logger::silent(), timings)),
                 ks::TimeoutException);
    // The port is returned after the timeout just as after the success.
    EXPECT_EQ(ks::UDPSocketPurse::instance().freePorts().size(), 100u);
}

} // namespace

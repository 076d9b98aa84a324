/*
 * Drives the update service end to end against the simulated microphone: transfer of a firmware
 * archive, rename, reset and reconnect, plus the failure paths of each. Reset tests either let the
 * simulated console answer or silence it and send boot chunks by hand. They check that the reset
 * watch finds the complete and stack-up markers across chunk boundaries, times out on silence,
 * caps a boot that never stops talking, and fails on a lost link. Timings come from fastTimings
 * through the fixture's timings field, which updateService reads on every call, so a test may
 * change it before calling.
 */
#include "tests/mic_services/mic_services_fixture.h"

#include "ks_tidewell_app/src/features/mic_update/application/mic_name_service.h"
#include "ks_tidewell_app/src/features/mic_update/application/mic_update_service.h"
#include "ks_tidewell_app/src/features/mic_update/application/mic_update_timings_provider.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_update_progress_repo.h"

#include "ks_firmware_loader/src/mic/mic_cmd_err.h"
#include "ks_firmware_loader/src/mic/mic_wait_limits.h"

#include "tools/device_sim/src/cua_builder.h"
#include "tools/device_sim/src/hostile_zip.h"

#include <QFile>

namespace mic_services_test {
namespace {

using tidewell::MicResetWatch;

constexpr quint16 kMicDeviceType = 0x00ab;
// Kept short so that the stack-up-without-complete test fails quickly; that test also checks the
// elapsed time against this value.
constexpr std::chrono::milliseconds kSettleTime{50};

// Deterministic bytes that cycle through all 256 values: (i * 31 + 7) & 0xFF gives 7 for i = 0 and
// 38 for i = 1.
QByteArray firmwareOf(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    }
    return bytes;
}

// Shortens every wait the tests can hit: console replies, the pauses between block retries, a
// reset silence limit of 300 ms and a settle time of kSettleTime.
tidewell::MicUpdateTimings fastTimings() {
    tidewell::MicUpdateTimings timings;
    timings.loader.consoleTimeout = kReplyTimeout;
    timings.loader.blockRetry = ks::RetryOptions{3, 5ms, 0.25, 50ms};
    timings.reset = tidewell::MicResetTimings{300ms, kSettleTime};
    return timings;
}

class MicUpdateServiceTest : public MicServicesTest {
protected:
    // A new service on each call, built from the current timings, so a change made to timings
    // earlier in a test takes effect.
    std::shared_ptr<tidewell::MicUpdateService> updateService() {
        return std::make_shared<tidewell::MicUpdateService>(container, timings);
    }

    // Always writes to the same mic.cua path, so a second call overwrites the first archive.
    QString archiveFile(const QByteArray &firmware) {
        sim::CuaBuilder builder;
        builder.info(kMicDeviceType).entry(QStringLiteral("mic.cyacd"), firmware);
        const QString path = socketDir.filePath(QStringLiteral("mic.cua"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(builder.build());
        return path;
    }

    // Every value the progress holder takes from now on, as text.
    ks::Subscription recordProgress() {
        // Each notification reads the holder again; value() is dereferenced whenever there is no
        // error, so notifications are expected only after a first event or error.
        return container.listen(tidewell::micUpdateProgressRepoProvider, [this] {
            const auto &value = container.read(tidewell::micUpdateProgressRepoProvider)->state();
            progress.append(value.hasError() ? QStringLiteral("error: ") + value.errorText()
                                             : ks::toString(*value.value()));
        });
    }

    // Makes the microphone silent, starts a reset and waits until the command has gone out, so
    // the test can answer with chunks of its own.
    QCoro::Task<> resetAnsweredByHand() {
        // A silent console leaves the reset unanswered, so the test must send the acknowledgement
        // and boot text itself.
        microphone.console().silent = true;
        auto resetting = updateService()->reset();
        // Waiting until "mcu reset" has arrived ensures that raw chunks sent afterwards follow the
        // command.
        EXPECT_TRUE(waitUntil([this] { return microphone.receivedLines().contains(QStringLiteral("mcu reset")); }));
        return resetting;
    }

    tidewell::MicUpdateTimings timings = fastTimings();
    QStringList progress;
};

TEST_F(MicUpdateServiceTest, AWholeUpdateTransfersRenamesResetsAndReconnects) {
    const QByteArray firmware = firmwareOf(600);
    const QString archive = archiveFile(firmware);
    const auto connection = connect();
    const ks::Subscription recording = recordProgress();

    // failureOf yields "no failure" when the task completes normally.
    EXPECT_EQ(failureOf(updateService()->transfer(archive)), QStringLiteral("no failure"));
    // Progress counts blocks, not bytes: 600 bytes make three blocks, so each block adds one third
    // (33.33%, 66.67%, 100.00%).
    EXPECT_EQ(progress, QStringList({
                            "Target: ttyMIC0, State: MicrophoneUpdateStep.updateMode",
                            "Target: ttyMIC0, State: MicrophoneUpdateStep.downloading",
                            "Target ttyMIC0, progress: 33.33%",
                            "Target ttyMIC0, progress: 66.67%",
                            "Target ttyMIC0, progress: 100.00%",
                            "Target: ttyMIC0, State: MicrophoneUpdateStep.updateMode",
                            "Target: ttyMIC0, State: MicrophoneUpdateStep.running",
                        }));
    // The transferred bytes end up as /update.cyacd in the simulator's file system.
    EXPECT_EQ(microphone.state().files.value(QStringLiteral("/update.cyacd")), firmware);

    const auto names = std::make_shared<tidewell::MicNameService>(container, kReplyTimeout);
    EXPECT_EQ(failureOf(names->set(QStringLiteral("Hall left"))), QStringLiteral("no failure"));

    // The boot output cuts both markers in two.
    microphone.console().cutBootLines = true;
    EXPECT_EQ(failureOf(updateService()->reset()), QStringLiteral("no failure"));
    // The reset has installed the update file and removed it.
    EXPECT_FALSE(microphone.state().files.contains(QStringLiteral("/update.cyacd")));

    // The reconnect reads version and name again, so both reflect the installed firmware and the
    // rename.
    runUntilDone(connectionService()->reconnect());
    EXPECT_EQ(connectionRepo()->state()->info.version, QStringLiteral("v1.24"));
    EXPECT_EQ(connectionRepo()->state()->info.name, QStringLiteral("Hall left"));
    EXPECT_EQ(connectionRepo()->state()->target, connection->target);
    // The regex keeps only the transfer and reset lines, which must appear in this order with no
    // others among them.
    EXPECT_EQ(logs.lines.filter(QRegularExpression(QStringLiteral("transfer|[Rr]eset"))),
              QStringList({"INFO Firmware transfer complete!", "INFO Resetting target...", "INFO Target reset!"}));
    // The last event stays after the transfer has ended.
    EXPECT_TRUE(container.read(tidewell::micUpdateProgressRepoProvider)->state().hasData());
}

TEST_F(MicUpdateServiceTest, AFailedTransferIsLoggedAndHeldByTheProgressHolder) {
    // The file download request gets the out-of-space status, so the transfer fails right after
    // update mode is entered.
    microphone.remoteKnobs().statusOverride.insert(ks::MicCmd::fileDownloadReq, ks::code(ks::MicCmdErr::lfsNospc));
    const QString archive = archiveFile(firmwareOf(300));
    connect();
    const ks::Subscription recording = recordProgress();
    const QString error = QStringLiteral("Exception: fileDownloadInit: Error code: MicCmdErr.lfsNospc");
    EXPECT_EQ(failureOf(updateService()->transfer(archive)), error);
    // After the single update-mode step, the holder's last value is the error itself.
    EXPECT_EQ(progress, QStringList({"Target: ttyMIC0, State: MicrophoneUpdateStep.updateMode", "error: " + error}));
    EXPECT_TRUE(logs.lines.contains("SEVERE Firmware transfer failed: " + error));
    // Back at its console, the microphone answers the watchdog command of the disconnect.
    EXPECT_EQ(failureOf(connectionService()->disconnect()), QStringLiteral("no failure"));
    EXPECT_TRUE(microphone.state().watchdogEnabled);
}

TEST_F(MicUpdateServiceTest, AnArchiveThatCannotBeReadFailsAtOnce) {
    connect();
    const QString missing = socketDir.filePath(QStringLiteral("missing.cua"));
    // The archive is read before anything goes out: no line containing "remote" reached the
    // microphone.
    EXPECT_TRUE(failureOf(updateService()->transfer(missing)).startsWith(QStringLiteral("Exception: Cannot read ")));
    EXPECT_TRUE(microphone.receivedLines().filter(QStringLiteral("remote")).isEmpty());
}

TEST_F(MicUpdateServiceTest, AHostileArchiveFailsAtOnceWithTheReadersError) {
    connect();
    const QString hostile = socketDir.filePath(QStringLiteral("hostile.cua"));
    QFile file(hostile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A hand-built zip whose mic.cyacd entry claims 2^40 = 1099511627776 bytes. The reader refuses
    // it on the claimed size, and no remote line is sent.
    file.write(sim::HostileZip()
                   .stored(QStringLiteral("update.info"), "DevTypeID=0x1a2b", 16)
                   .stored(QStringLiteral("mic.cyacd"), "AAAA", quint64(1) << 40)
                   .build());
    file.close();
    EXPECT_TRUE(failureOf(updateService()->transfer(hostile))
                    .startsWith(QStringLiteral("Exception: Cua file is too large: entry mic.cyacd claims 1099511627776")));
    EXPECT_TRUE(microphone.receivedLines().filter(QStringLiteral("remote")).isEmpty());
}

TEST_F(MicUpdateServiceTest, MarkersAreFoundInAllTheTextAfterTheAcknowledgementWhereverTheChunksEnd) {
    connect();
    auto resetting = resetAnsweredByHand();
    // Both markers are split across chunk boundaries, so the watch must search the joined text
    // rather than each chunk alone.
    microphone.sendRaw("Resetting MCU...\r\nInstalling update.cyacd...\r\nFirmware upd");
    microphone.sendRaw("ate COMPLETE.\r\nDECT stack up: Primi");
    microphone.sendRaw("tive = 0x5903\r\n");
    EXPECT_EQ(failureOf(std::move(resetting)), QStringLiteral("no failure"));
}

TEST_F(MicUpdateServiceTest, TheCompleteMarkerCountsThoughFarMoreTextThanIsKeptFollowsIt) {
    connect();
    auto resetting = resetAnsweredByHand();
    microphone.sendRaw("Resetting MCU...\r\nInstalling update.cyacd...\r\nFirmware update COMPLETE.\r\n");
    // Filler three times kKeptBytes long follows the complete marker and pushes it out of the kept
    // text, so the marker must count from the moment it was seen.
    microphone.sendRaw(QByteArray(3 * ks::MicWaitLimits::kKeptBytes, 't') + "\r\n");
    microphone.sendRaw("DECT stack up: Primitive = 0x5903\r\n");
    EXPECT_EQ(failureOf(std::move(resetting)), QStringLiteral("no failure"));
}

TEST_F(MicUpdateServiceTest, TheStackUpMarkerWithoutTheCompleteMarkerFailsAfterTheSettleTime) {
    connect();
    // Without mute held, the simulator boots the old firmware: it prints the stack-up line but not
    // the complete marker, and the reset fails once the settle time has passed.
    microphone.state().muteHeldAtReset = false;
    microphone.state().files.insert(QStringLiteral("/update.cyacd"), firmwareOf(10));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureOf(updateService()->reset()), QStringLiteral("Update during reset failed"));
    // The failure must not arrive before kSettleTime has elapsed.
    EXPECT_GE(clock.elapsed(), kSettleTime.count());
}

TEST_F(MicUpdateServiceTest, SilenceAfterTheAcknowledgementTimesTheResetOut) {
    connect();
    auto resetting = resetAnsweredByHand();
    microphone.sendRaw("Resetting MCU...\r\n");
    // Nothing follows the acknowledgement, so the 300 ms silence limit runs out.
    EXPECT_EQ(failureOf(std::move(resetting)), QStringLiteral("Target reset timed out"));
}

TEST_F(MicUpdateServiceTest, OutputComingSoonerThanTheSilenceLimitKeepsTheWatchGoing) {
    connect();
    auto resetting = resetAnsweredByHand();
    microphone.sendRaw("Resetting MCU...\r\n");
    for (int i = 0; i < 4; ++i) {
        // Each line comes a third of the limit (100 ms) after the last and restarts the silence
        // wait, so four pauses of 400 ms in total pass without a timeout.
        testing_support::waitUntil([] { return false; }, timings.reset.silenceLimit / 3);
        microphone.sendRaw("Bootloader 2.1 starting\r\n");
    }
    microphone.sendRaw("Firmware update COMPLETE.\r\nDECT stack up: Primitive = 0x5903\r\n");
    EXPECT_EQ(failureOf(std::move(resetting)), QStringLiteral("no failure"));
}

TEST_F(MicUpdateServiceTest, AMicrophoneThatTalksForEverAfterTheResetTimesItOutWithinTenSilenceLimits) {
    connect();
    // Boot text repeats every quarter of the limit (75 ms), so silence never lasts a whole limit;
    // only the overall cap of ten limits (3 s) can end the wait.
    microphone.console().bootLoopEvery = timings.reset.silenceLimit / 4;
    QElapsedTimer clock;
    clock.start();
    // The helper's own deadline is far beyond ten limits.
    EXPECT_EQ(failureOf(updateService()->reset()), QStringLiteral("Target reset timed out"));
    EXPECT_GE(clock.elapsed(), (timings.reset.silenceLimit * 10).count());
}

TEST_F(MicUpdateServiceTest, AResetWhoseLinkIsLostFailsInsteadOfWaiting) {
    connect();
    auto resetting = resetAnsweredByHand();
    microphone.sendRaw("Resetting MCU...\r\n");
    // The simulator finishes writing the acknowledgement before the cable is pulled, so the watch
    // is already waiting when the link drops.
    ASSERT_TRUE(waitUntil([this] { return microphone.output().idle(); }));
    microphone.unplug();
    // The reset fails with the watch's link-lost text, and the connection holder is cleared.
    EXPECT_EQ(failureOf(std::move(resetting)), MicResetWatch::kLinkLost);
    EXPECT_EQ(connectionRepo()->state(), nullptr);
}

TEST_F(MicUpdateServiceTest, AnUnacknowledgedResetFailsWithTheCommandsError) {
    connect();
    microphone.console().silent = true;
    // The console timeout becomes the fixture's kSilenceLimit, so the silent console lets the
    // command's own timeout decide the failure.
    timings.loader.consoleTimeout = kSilenceLimit;
    EXPECT_EQ(failureOf(updateService()->reset()), QStringLiteral("_debugCmd: no response (timeout)"));
}

TEST_F(MicUpdateServiceTest, WithoutAConnectionTransferAndResetFailAtOnce) {
    // Without a connect, each call fails with a message that names the service and the operation.
    EXPECT_EQ(failureOf(updateService()->transfer(archiveFile(firmwareOf(10)))),
              QStringLiteral("Exception: micUpdateService: transfer: No connection to a microphone"));
    EXPECT_EQ(failureOf(updateService()->reset()),
              QStringLiteral("Exception: micUpdateService: reset: No connection to a microphone"));
}

TEST_F(MicUpdateServiceTest, TheProvidedServiceWaitsAsLongAsTheTimingsHolderSays) {
    // The timings holder starts with a 20 s silence limit.
    EXPECT_EQ(container.read(tidewell::micUpdateTimingsProvider)->state().reset.silenceLimit, 20s);
    // Setting fastTimings into the holder makes the provided service use the 300 ms limit instead.
    container.read(tidewell::micUpdateTimingsProvider)->setState(timings);
    connect();
    microphone.console().silent = true;
    const auto service = container.read(tidewell::micUpdateServiceProvider);
    auto resetting = service->reset();
    ASSERT_TRUE(waitUntil([this] { return microphone.receivedLines().contains(QStringLiteral("mcu reset")); }));
    microphone.sendRaw("Resetting MCU...\r\n");
    // Far shorter than the default silence limit, far longer than the held one.
    std::exception_ptr failure;
    try {
        runUntilDone(std::move(resetting), 5s);
    } catch (...) {
        failure = std::current_exception();
    }
    EXPECT_EQ(ks::errorText(failure), QStringLiteral("Target reset timed out"));
}

// Checks the default reset timings.
TEST(MicResetTimingsTest, TheResetWaitsTwentySecondsOfSilenceAndTenSecondsAfterTheStackIsUp) {
    const tidewell::MicResetTimings timings;
    EXPECT_EQ(timings.silenceLimit, 20s);
    EXPECT_EQ(timings.settleTime, 10s);
}

} // namespace
} // namespace mic_services_test

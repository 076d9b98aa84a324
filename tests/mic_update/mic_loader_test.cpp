/*
 * Runs the firmware loader against the simulated microphone through a real target. The sequence is
 * the console checks, entering update mode, sending the archive's first firmware file in 256-byte
 * blocks with a byte-sum checksum, renaming it to /update.cyacd and leaving remote control. The
 * update helper starts a job, records each event as text and the stream's error, and waits for the
 * job. Simulator knobs drop replies, override statuses, inject odd frames or pull the cable, and
 * each test checks retries, logs, the exit request and the failure event.
 */
#include "tests/mic/mic_fixture.h"

#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/mic/mic_cmd_err.h"
#include "ks_firmware_loader/src/mic/mic_ctrl.h"
#include "ks_firmware_loader/src/mic/mic_loader.h"

#include "tools/device_sim/src/cua_builder.h"

#include <QTimer>

#include <numeric>

#include "log_capture.h"
#include "run_until_done.h"

using namespace std::chrono_literals;
using ks::MicCmd;
using mic_test::waitUntil;
using testing_support::runUntilDone;

namespace {

constexpr quint16 kDeviceType = 0x2b01;

// seed lets two files in one archive differ; (i * 31 + seed) & 0xFF walks through all 256 byte
// values every 256 bytes.
QByteArray firmwareOf(int size, int seed = 7) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        // Every value, the flag and escape bytes among them.
        bytes[i] = static_cast<char>((i * 31 + seed) & 0xFF);
    }
    return bytes;
}

// Builds the archive in memory with the info entry and the files in the given order, which matters
// because only the first firmware file is sent.
std::shared_ptr<const ks::CuaArchive> archiveOf(const QList<std::pair<QString, QByteArray>> &files) {
    sim::CuaBuilder builder;
    builder.info(kDeviceType);
    for (const auto &[name, bytes] : files) {
        builder.entry(name, bytes);
    }
    return std::make_shared<const ks::CuaArchive>(builder.build());
}

// The microphone's own limits, so that on a loaded machine a late reply is still a reply; only the
// pauses between a block's attempts are short.
ks::MicLoaderTimings ownTimings() {
    ks::MicLoaderTimings timings;
    timings.blockRetry.delayFactor = 5ms;
    timings.blockRetry.maxDelay = 50ms;
    return timings;
}

// The limit of the replies a test holds back, which the update waits out. Only those wait on it.
constexpr std::chrono::milliseconds kShortWait{150};

// One update's outcome: each event as text, and the event stream's error text, which stays empty
// when the update succeeds.
struct UpdateRun {
    QStringList events;
    QString error;
};

QString running() { return QStringLiteral("Target: ttyMIC0, State: MicrophoneUpdateStep.running"); }
QString failure() { return QStringLiteral("Target: ttyMIC0, State: MicrophoneUpdateStep.failure"); }

class MicLoaderTest : public mic_test::MicTest {
protected:
    void SetUp() override {
        open();
        // Watchdog off so the loader's hibernation check passes; tests that need it on turn it on
        // again.
        microphone.state().watchdogEnabled = false;
    }

    std::shared_ptr<ks::MicTarget> sharedTarget() {
        // A shared_ptr that does not own the target: the no-op deleter leaves the fixture's target
        // alive when the loader drops it.
        return std::shared_ptr<ks::MicTarget>(target.get(), [](ks::MicTarget *) {});
    }

    UpdateRun update(std::shared_ptr<const ks::CuaArchive> archive, ks::MicLoaderTimings timings = ownTimings()) {
        UpdateRun run;
        const ks::MicLoader loader(logs.logger(), std::move(archive), timings);
        ks::MicUpdateJob job = loader.update(sharedTarget());
        const ks::Subscription subscription = job.events().listen(
            [&run](const ks::MicLoaderEvent &event) { run.events.append(ks::toString(event)); },
            [&run](const std::exception_ptr &error) { run.error = ks::errorText(error); });
        job.start();
        try {
            runUntilDone(job.finished());
        } catch (...) {
            // A failed job must fail with the same text the event stream reported.
            EXPECT_EQ(ks::errorText(std::current_exception()), run.error);
        }
        return run;
    }

    QList<ks::MicDataFrame> requestsOf(MicCmd cmd) const {
        QList<ks::MicDataFrame> found;
        // Scans every remote request the simulator has received so far, including those from
        // earlier updates in the same test.
        for (const ks::MicDataFrame &request : microphone.remote().requests()) {
            if (request.cmd() == cmd) {
                found.append(request);
            }
        }
        return found;
    }

    testing_support::LogCapture logs{QStringLiteral("mic_loader_test")};
};

} // namespace

TEST_F(MicLoaderTest, A600ByteFileGoesOutInThreeBlocksAndLandsAsTheUpdateFile) {
    const QByteArray firmware = firmwareOf(600);
    const UpdateRun run = update(archiveOf({{QStringLiteral("mic.cyacd"), firmware}}));
    EXPECT_EQ(run.error, QString());
    EXPECT_EQ(run.events, QStringList({
                              "Target: ttyMIC0, State: MicrophoneUpdateStep.updateMode",
                              "Target: ttyMIC0, State: MicrophoneUpdateStep.downloading",
                              "Target ttyMIC0, progress: 33.33%",
                              "Target ttyMIC0, progress: 66.67%",
                              "Target ttyMIC0, progress: 100.00%",
                              "Target: ttyMIC0, State: MicrophoneUpdateStep.updateMode",
                              running(),
                          }));
    QList<qint64> lengths;
    for (const ks::MicDataFrame &block : requestsOf(MicCmd::fileDownloadDataInd)) {
        // Element 1 of a data block request is the block's length.
        lengths.append(std::get<qint64>(block.data().at(1)));
    }
    // 600 = 256 + 256 + 88.
    EXPECT_EQ(lengths, QList<qint64>({256, 256, 88}));
    // Bytes are summed as unsigned values, so a byte such as 0xC8 adds 200 rather than a negative
    // number.
    const qint64 sum = std::accumulate(firmware.cbegin(), firmware.cend(), qint64(0),
                                       [](qint64 total, char byte) { return total + static_cast<quint8>(byte); });
    ASSERT_EQ(requestsOf(MicCmd::fileDownloadCompleteInd).size(), 1);
    EXPECT_EQ(requestsOf(MicCmd::fileDownloadCompleteInd).at(0).data(), QList<ks::MdtValue>{sum});
    ASSERT_EQ(requestsOf(MicCmd::fileDownloadReq).size(), 1);
    // The download goes to /xfer.dat with the full size and is then renamed, so only /update.cyacd
    // remains.
    EXPECT_EQ(requestsOf(MicCmd::fileDownloadReq).at(0).data(),
              QList<ks::MdtValue>({qint64(600), QStringLiteral("/xfer.dat")}));
    EXPECT_EQ(microphone.state().files.value(QStringLiteral("/update.cyacd")), firmware);
    EXPECT_FALSE(microphone.state().files.contains(QStringLiteral("/xfer.dat")));
    EXPECT_FALSE(microphone.remote().active());
}

TEST_F(MicLoaderTest, A512ByteFileGoesOutInTwoBlocks) {
    const UpdateRun run = update(archiveOf({{QStringLiteral("mic.cyacd"), firmwareOf(512)}}));
    ASSERT_EQ(run.error, QString());
    // 512 bytes is exactly two full blocks and no empty third block, so progress goes from 50%
    // straight to 100%.
    EXPECT_EQ(run.events.filter(QStringLiteral("progress")),
              QStringList({"Target ttyMIC0, progress: 50.00%", "Target ttyMIC0, progress: 100.00%"}));
    EXPECT_EQ(requestsOf(MicCmd::fileDownloadDataInd).size(), 2);
    EXPECT_EQ(microphone.state().files.value(QStringLiteral("/update.cyacd")).size(), 512);
}

TEST_F(MicLoaderTest, OnlyTheFirstFirmwareFileOfTheArchiveIsSent) {
    const QByteArray first = firmwareOf(300, 1);
    const UpdateRun run =
        update(archiveOf({{QStringLiteral("a.cyacd"), first}, {QStringLiteral("b.cyacd"), firmwareOf(900, 2)}}));
    ASSERT_EQ(run.error, QString());
    EXPECT_EQ(microphone.state().files.value(QStringLiteral("/update.cyacd")), first);
    // Only a.cyacd was sent: its 300 bytes take two blocks (256 + 44), while b.cyacd's 900 bytes
    // would take four.
    EXPECT_EQ(requestsOf(MicCmd::fileDownloadDataInd).size(), 2);
}

TEST_F(MicLoaderTest, ABlockConfirmedOnlyOnItsThirdAttemptGoesThrough) {
    // Block 1's first two confirmations are dropped. 700 bytes make three blocks (256, 256, 188),
    // and the two resends bring the total to 5 requests and 2 retry log lines.
    microphone.remoteKnobs().dropBlockConfirmations.insert(1, 2);
    const QByteArray firmware = firmwareOf(700);
    // The other blocks' confirmations share this limit: short next to the microphone's own, but
    // far above any delay of a loaded machine, which would add a retry.
    ks::MicLoaderTimings timings = ownTimings();
    timings.fwu.fileDownloadData = 1s;
    const UpdateRun run = update(archiveOf({{QStringLiteral("mic.cyacd"), firmware}}), timings);
    ASSERT_EQ(run.error, QString());
    EXPECT_EQ(run.events.last(), running());
    EXPECT_EQ(requestsOf(MicCmd::fileDownloadDataInd).size(), 5);
    EXPECT_EQ(logs.lines.filter(QStringLiteral("Timeout, retrying...")).size(), 2);
    EXPECT_EQ(microphone.state().files.value(QStringLiteral("/update.cyacd")), firmware);
}

TEST_F(MicLoaderTest, ABlockNeverConfirmedLeavesUpdateModeAndFails) {
    microphone.remoteKnobs().dropBlockConfirmations.insert(0, 100);
    ks::MicLoaderTimings timings = ownTimings();
    timings.fwu.fileDownloadData = kShortWait;
    const UpdateRun run = update(archiveOf({{QStringLiteral("mic.cyacd"), firmwareOf(600)}}), timings);
    // With three attempts allowed, block 0 goes out three times and the update gives up.
    EXPECT_EQ(requestsOf(MicCmd::fileDownloadDataInd).size(), 3);
    // A retry after the first and the second attempt, none after the last.
    EXPECT_EQ(logs.lines.filter(QStringLiteral("Timeout, retrying...")).size(), 2);
    EXPECT_EQ(run.events.last(), failure());
    EXPECT_EQ(run.error, QStringLiteral("_receiveMicDataFrame: no response (timeout)"));
    // Leaving remote control is still requested once after the block failure.
    EXPECT_EQ(requestsOf(MicCmd::exitRemoteCtrlReq).size(), 1);
    EXPECT_FALSE(microphone.remote().active());
    EXPECT_TRUE(logs.lines.contains(QStringLiteral("SEVERE []")));
}

TEST_F(MicLoaderTest, WhenLeavingUpdateModeFailsTooNoFailureEventComes) {
    // Both the rename reply and the exit reply are dropped: the rename timeout is the error, and
    // because leaving update mode also times out, no failure event is sent.
    microphone.remoteKnobs().dropReplies.insert(MicCmd::fileRenameReq, 1);
    microphone.remoteKnobs().dropReplies.insert(MicCmd::exitRemoteCtrlReq, 1);
    ks::MicLoaderTimings timings = ownTimings();
    timings.fwu.fileRename = kShortWait;
    timings.fwu.exitUpdateMode = kShortWait;
    const UpdateRun run = update(archiveOf({{QStringLiteral("mic.cyacd"), firmwareOf(100)}}), timings);
    EXPECT_EQ(run.error, QStringLiteral("_receiveMicDataFrame: no response (timeout)"));
    EXPECT_FALSE(run.events.contains(failure()));
    // Unlike blocks, the rename is not retried.
    EXPECT_EQ(requestsOf(MicCmd::fileRenameReq).size(), 1);
}

TEST_F(MicLoaderTest, AStatusErrorLeavesUpdateModeAndFailsWithThatStatus) {
    const struct {
        MicCmd request;
        qint32 status;
        QString error;
    } cases[] = {
        {MicCmd::fileDownloadReq, ks::code(ks::MicCmdErr::lfsNospc),
         "Exception: fileDownloadInit: Error code: MicCmdErr.lfsNospc"},
        {MicCmd::fileDownloadDataInd, ks::code(ks::MicCmdErr::sequenceError),
         "Exception: fileDownloadData: Error code: MicCmdErr.sequenceError"},
        {MicCmd::fileDownloadDataInd, ks::code(ks::MicCmdErr::writeError),
         "Exception: fileDownloadData: Error code: MicCmdErr.writeError"},
        {MicCmd::fileDownloadCompleteInd, ks::code(ks::MicCmdErr::checksumError),
         "Exception: fileDownloadComplete: Error code: MicCmdErr.checksumError"},
        {MicCmd::fileDownloadCompleteInd, ks::code(ks::MicCmdErr::lfsCorrupt),
         "Exception: fileDownloadComplete: Error code: MicCmdErr.lfsCorrupt"},
        {MicCmd::fileRenameReq, ks::code(ks::MicCmdErr::fileNotFound),
         "Exception: fileRename: Error code: MicCmdErr.fileNotFound"},
        {MicCmd::fileDownloadReq, -1000, "Bad state: No element"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        // Fresh knobs for each case; the simulator's other state carries over between cases.
        microphone.remoteKnobs() = micsim::RemoteKnobs();
        microphone.remoteKnobs().statusOverride.insert(c.request, c.status);
        // Counted beforehand, because requestsOf also sees exit requests from earlier cases.
        const qsizetype exitsBefore = requestsOf(MicCmd::exitRemoteCtrlReq).size();
        const UpdateRun run = update(archiveOf({{QStringLiteral("mic.cyacd"), firmwareOf(300)}}));
        EXPECT_EQ(run.error, c.error);
        EXPECT_FALSE(run.events.contains(failure()));
        EXPECT_EQ(requestsOf(MicCmd::exitRemoteCtrlReq).size(), exitsBefore + 1);
        EXPECT_FALSE(microphone.remote().active());
        // Back at its console, the microphone hears the watchdog command of a disconnect.
        ks::MicCtrl ctrl(*target, logs.logger());
        // A working console command shows that the microphone left update mode; the watchdog is
        // then switched off again for the next case's check.
        EXPECT_TRUE(runUntilDone(ctrl.setHibernation(true)).hibernation);
        microphone.state().watchdogEnabled = false;
    }
}

TEST_F(MicLoaderTest, AStatusErrorIsReportedEvenWhenLeavingUpdateModeGetsNoAnswer) {
    // The rename status error is reported even though the exit reply is dropped and the exit times
    // out.
    microphone.remoteKnobs().statusOverride.insert(MicCmd::fileRenameReq, ks::code(ks::MicCmdErr::lfsIo));
    microphone.remoteKnobs().dropReplies.insert(MicCmd::exitRemoteCtrlReq, 1);
    ks::MicLoaderTimings timings = ownTimings();
    timings.fwu.exitUpdateMode = kShortWait;
    const UpdateRun run = update(archiveOf({{QStringLiteral("mic.cyacd"), firmwareOf(300)}}), timings);
    EXPECT_EQ(run.error, QStringLiteral("Exception: fileRename: Error code: MicCmdErr.lfsIo"));
    EXPECT_FALSE(run.events.contains(failure()));
    EXPECT_EQ(requestsOf(MicCmd::exitRemoteCtrlReq).size(), 1);
}

TEST_F(MicLoaderTest, AStatusNoStatusHasFailsWithNoElement) {
    microphone.remoteKnobs().statusOverride.insert(MicCmd::fileDownloadReq, -1000);
    EXPECT_EQ(update(archiveOf({{QStringLiteral("mic.cyacd"), firmwareOf(10)}})).error, QStringLiteral("Bad state: No element"));
}

TEST_F(MicLoaderTest, TraceFramesAreLoggedAsUnexpectedAndTheWaitGoesOn) {
    // Trace frames arrive during the wait for a block confirmation; each is logged at CONFIG and
    // the wait continues.
    microphone.remoteKnobs().traceFrames = true;
    const UpdateRun run = update(archiveOf({{QStringLiteral("mic.cyacd"), firmwareOf(300)}}));
    ASSERT_EQ(run.error, QString());
    EXPECT_EQ(run.events.last(), running());
    EXPECT_TRUE(logs.lines.contains(QStringLiteral("CONFIG _receiveMicDataFrame, unexpected response: "
                                                   "MicCmd.remoteTraceInd, expected one of: [MicCmd.fileDownloadDataCfm]")));
}

TEST_F(MicLoaderTest, AFrameWithABadChecksumBeforeTheReplyIsSkippedAndReportedOncePerWait) {
    // Every reply is preceded by a frame with a bad checksum and is split into two chunks.
    microphone.remoteKnobs().badChecksumFrames = true;
    microphone.remoteKnobs().splitFrames = true;
    const QByteArray firmware = firmwareOf(600);
    const UpdateRun run = update(archiveOf({{QStringLiteral("mic.cyacd"), firmware}}));
    ASSERT_EQ(run.error, QString());
    EXPECT_EQ(run.events.last(), running());
    EXPECT_EQ(microphone.state().files.value(QStringLiteral("/update.cyacd")), firmware);
    // enter, init, three blocks, complete, rename, exit: one report each, although every reply
    // came in two chunks and the buffer was searched again.
    EXPECT_EQ(logs.lines.filter(QStringLiteral("SEVERE _receiveMicDataFrame, bad frame skipped: CrcException")).size(), 8);
}

TEST_F(MicLoaderTest, AStrayFlagInConsoleTextBeforeEachReplyLosesNoReply) {
    // Console text containing a stray flag byte precedes each reply, and the frame reader must
    // still find that reply.
    microphone.remoteKnobs().strayFlagText = true;
    const QByteArray firmware = firmwareOf(600);
    const UpdateRun run = update(archiveOf({{QStringLiteral("mic.cyacd"), firmware}}));
    ASSERT_EQ(run.error, QString());
    EXPECT_EQ(run.events.last(), running());
    EXPECT_EQ(microphone.state().files.value(QStringLiteral("/update.cyacd")), firmware);
}

TEST_F(MicLoaderTest, AMicrophoneWithItsWatchdogOnGetsNoFrame) {
    microphone.state().watchdogEnabled = true;
    const UpdateRun run = update(archiveOf({{QStringLiteral("mic.cyacd"), firmwareOf(300)}}));
    EXPECT_EQ(run.error, QStringLiteral("Exception: Hibernation enabled. Disable to allow update."));
    EXPECT_TRUE(run.events.isEmpty());
    // With the watchdog on, the loader stops after the watchdog query, before any frame is sent.
    EXPECT_EQ(microphone.receivedLines(), QStringList{"watchdog"});
}

TEST_F(MicLoaderTest, AMicrophoneWithALowBatteryGetsNoFrame) {
    microphone.state().batteryStatus = QStringLiteral("LOW");
    microphone.state().batteryMillivolts = 3500;
    const UpdateRun run = update(archiveOf({{QStringLiteral("mic.cyacd"), firmwareOf(300)}}));
    EXPECT_EQ(run.error, QStringLiteral("Exception: Battery level is too low (LOW: 3500)"));
    // A low battery fails after the watchdog and battery queries.
    EXPECT_EQ(microphone.receivedLines(), QStringList({"watchdog", "battery"}));
}

TEST_F(MicLoaderTest, AnEmptyFirstFileIsRefusedBeforeUpdateMode) {
    const UpdateRun run = update(archiveOf({{QStringLiteral("mic.cyacd"), QByteArray()}}));
    // An empty first file is refused after both console checks, before update mode.
    EXPECT_EQ(run.error, QStringLiteral("Exception: Firmware file mic.cyacd is empty"));
    EXPECT_EQ(microphone.receivedLines(), QStringList({"watchdog", "battery"}));
}

TEST_F(MicLoaderTest, AnArchiveWithoutFirmwareFilesFailsWithNoElement) {
    const UpdateRun run = update(archiveOf({}));
    // With no firmware file, the failure comes before any remote request.
    EXPECT_EQ(run.error, QStringLiteral("Bad state: No element"));
    EXPECT_TRUE(microphone.remote().requests().isEmpty());
}

TEST_F(MicLoaderTest, ALostLinkEndsTheUpdateWithoutLeavingUpdateMode) {
    // Block 1 waits for a confirmation that never comes; the cable is pulled meanwhile.
    microphone.remoteKnobs().dropBlockConfirmations.insert(1, 100);
    QTimer puller;
    // Polls every 2 ms and unplugs once the second block request, block 1, has gone out.
    QObject::connect(&puller, &QTimer::timeout, [&] {
        if (requestsOf(MicCmd::fileDownloadDataInd).size() == 2) {
            puller.stop();
            microphone.unplug();
        }
    });
    puller.start(2ms);
    const UpdateRun run = update(archiveOf({{QStringLiteral("mic.cyacd"), firmwareOf(2000)}}));
    EXPECT_EQ(run.error, QStringLiteral("Exception: Was the serial device unpluged?"));
    EXPECT_FALSE(run.events.contains(failure()));
    // A lost link ends the update without a failure event and without trying to leave update mode.
    EXPECT_FALSE(logs.lines.contains(QStringLiteral("CONFIG micfwu: exitUpdateMode")));
}

TEST_F(MicLoaderTest, CancellingTheJobEndsTheUpdateAtItsNextWaitAndLeavesRemoteControlMode) {
    // Block 0 is never confirmed and the default 5 s block wait applies, so the job is still
    // waiting when the cancel arrives.
    microphone.remoteKnobs().dropBlockConfirmations.insert(0, 100);
    const ks::MicLoader loader(logs.logger(), archiveOf({{QStringLiteral("mic.cyacd"), firmwareOf(600)}}),
                               ks::MicLoaderTimings());
    ks::MicUpdateJob job = loader.update(sharedTarget());
    job.start();
    ASSERT_TRUE(
        waitUntil([&] { return !requestsOf(MicCmd::fileDownloadDataInd).isEmpty(); }, testing_support::kTaskDeadline));
    runUntilDone(job.cancel());
    // finished() ends with CancelledException after the cancel.
    EXPECT_THROW(runUntilDone(job.finished()), ks::CancelledException);
    EXPECT_EQ(requestsOf(MicCmd::exitRemoteCtrlReq).size(), 1);
    EXPECT_FALSE(microphone.remote().active());
    // Still one block request: the cancel stopped any retry.
    EXPECT_EQ(requestsOf(MicCmd::fileDownloadDataInd).size(), 1);
}

TEST_F(MicLoaderTest, AfterAResetWithMuteHeldTheMicrophoneRunsTheNewFirmware) {
    const UpdateRun run = update(archiveOf({{QStringLiteral("mic.cyacd"), firmwareOf(600)}}));
    // The reset installs only an update file that arrived whole.
    ASSERT_EQ(run.error, QString());
    ASSERT_EQ(microphone.state().files.value(QStringLiteral("/update.cyacd")), firmwareOf(600));
    QByteArrayList chunks;
    // Collects the target's raw output chunks so the boot text can be searched.
    const ks::Subscription watch = target->stream().listen([&](const QByteArray &chunk) { chunks.append(chunk); });
    ks::MicCtrl ctrl(*target);
    runUntilDone(ctrl.reset());
    ASSERT_TRUE(
        waitUntil([&] { return chunks.join().contains("Primitive = 0x5903"); }, testing_support::kTaskDeadline));
    // The complete marker is checked within single chunks.
    EXPECT_TRUE(std::any_of(chunks.cbegin(), chunks.cend(),
                            [](const QByteArray &c) { return c.contains("Firmware update COMPLETE."); }));
    EXPECT_EQ(runUntilDone(ctrl.version()).version, QStringLiteral("v1.24"));
    // After the install, fileExists reports "n/a" for the update file.
    EXPECT_EQ(runUntilDone(ctrl.fileExists()).file, QStringLiteral("n/a"));
}

TEST_F(MicLoaderTest, AResetWithoutMuteHeldKeepsTheOldFirmware) {
    // Without mute held, the reset keeps the old firmware and leaves the 100-byte update file in
    // place.
    microphone.state().muteHeldAtReset = false;
    microphone.state().files.insert(QStringLiteral("/update.cyacd"), firmwareOf(100));
    QByteArray received;
    const ks::Subscription watch = target->stream().listen([&](const QByteArray &chunk) { received += chunk; });
    ks::MicCtrl ctrl(*target);
    runUntilDone(ctrl.reset());
    ASSERT_TRUE(waitUntil([&] { return received.contains("Primitive = 0x5903"); }, testing_support::kTaskDeadline));
    EXPECT_FALSE(received.contains("COMPLETE"));
    EXPECT_EQ(runUntilDone(ctrl.fileExists()).size, 100);
}

TEST(MicLoaderDefaults, TimingsAreThoseOfTheMicrophone) {
    const ks::MicLoaderTimings timings;
    EXPECT_EQ(timings.fwu.enterUpdateMode, 2000ms);
    EXPECT_EQ(timings.fwu.fileDownloadInit, 2000ms);
    EXPECT_EQ(timings.fwu.fileDownloadData, 5000ms);
    EXPECT_EQ(timings.fwu.fileDownloadComplete, 2000ms);
    EXPECT_EQ(timings.fwu.fileRename, 5000ms);
    EXPECT_EQ(timings.fwu.exitUpdateMode, 2000ms);
    EXPECT_EQ(timings.consoleTimeout, 2000ms);
    EXPECT_EQ(timings.blockRetry.maxAttempts, 3);
    EXPECT_EQ(timings.blockRetry.delayFactor, 100ms);
    EXPECT_EQ(timings.blockRetry.randomizationFactor, 0.25);
    EXPECT_EQ(timings.blockRetry.maxDelay, 30000ms);
    // With the 100 ms factor and a random value of 0.5, attempt 1 waits 200 ms and attempt 2 waits
    // 400 ms, so the delay doubles with each attempt.
    EXPECT_EQ(ks::retryDelay(timings.blockRetry, 1, 0.5), 200ms);
    EXPECT_EQ(ks::retryDelay(timings.blockRetry, 2, 0.5), 400ms);
    // The block counts in the tests above follow from 256-byte blocks.
    EXPECT_EQ(ks::MicLoader::kBlockSize, 256);
}

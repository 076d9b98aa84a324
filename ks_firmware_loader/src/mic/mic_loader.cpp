/*
 * Runs one microphone update as a job. A shared Run holds the logger, archive, timings, target and
 * name, checks watchdog and battery over the console, then drives the file-transfer commands
 * through MicFWU, publishing status and progress events. A reply time-out during the transfer
 * leaves update mode and reports failure. Any other failure asks once to leave remote control
 * mode, if it was entered and the link still stands. The original failure is rethrown in every
 * case.
 */
#include "ks_firmware_loader/src/mic/mic_loader.h"

#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/mic/mic_cmd_err.h"
#include "ks_firmware_loader/src/mic/mic_fwu_exception.h"
#include "ks_firmware_loader/src/mic/mic_loader_exception.h"
#include "ks_firmware_loader/src/mic/mic_target_error.h"

namespace ks {

namespace {

// The only battery status text that allows an update; any other text stops it.
const QString kGoodBattery = QStringLiteral("GOOD");

// Throws MicLoaderException for a status other than ok; a code no status has fails "No element".
void checkStatus(const MicDataFrame &reply, const QString &label) {
    // The status code is the reply's first data item, read as a 64-bit integer.
    const MicCmdErr status = micCmdErrFromCode(std::get<qint64>(reply.data().at(0)));
    if (status != MicCmdErr::ok) {
        throw MicLoaderException(label + QStringLiteral(": Error code: ") + toString(status));
    }
}

// Adds bytes as unsigned values, so a byte 0xFF adds 255 rather than -1; e.g. the bytes 0x01 and
// 0xFF sum to 256.
quint64 byteSum(const QByteArray &bytes) {
    quint64 sum = 0;
    for (const char byte : bytes) {
        sum += static_cast<quint8>(byte);
    }
    return sum;
}

// Tells the kind of a stored exception by rethrowing and catching it, so derived types match too.
template <typename Kind>
bool isKind(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const Kind &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

QString toString(const MicLoaderEvent &event) {
    // Each alternative of the event variant supplies its own toString.
    return std::visit([](const auto &record) { return record.toString(); }, event);
}

// One update run: what it needs, owned for as long as it runs.
struct MicLoader::Run {
    Logger &logger;
    std::shared_ptr<const CuaArchive> archive;
    MicLoaderTimings timings;
    std::shared_ptr<MicTarget> target;
    QString name;
    // Empty until the job starts; every later step reads the cancel token and publishes events
    // through it.
    std::optional<JobContext<MicLoaderEvent>> job;
    // True from a confirmed enterUpdateMode to a confirmed exitUpdateMode; decides whether a
    // failure asks to leave remote control mode.
    bool inRemoteMode = false;

    QCoro::Task<> update(JobContext<MicLoaderEvent> context);
    QCoro::Task<> checkMicrophone();
    const QByteArray &firmware() const;
    QCoro::Task<> transferTo();
    QCoro::Task<> transferSteps(MicFWU &fwu, const QByteArray &data);
    QCoro::Task<> leaveAfterFailure(MicFWU &fwu, const std::exception_ptr &failure);
    QCoro::Task<> sendBlocks(MicFWU &fwu, const QByteArray &data, quint64 &checksum);
    void emitStatus(MicrophoneUpdateStep step) const;
};

MicLoader::MicLoader(Logger &logger, std::shared_ptr<const CuaArchive> archive, MicLoaderTimings timings)
    : logger_(logger), archive_(std::move(archive)), timings_(timings) {}

MicUpdateJob MicLoader::update(std::shared_ptr<MicTarget> target) const {
    const QString name = target->port().name().value_or(kUnknownTarget);
    // The run is shared with the job's start function, so it lives as long as the job holds that
    // function, not as long as the loader.
    auto run = std::make_shared<Run>(Run{logger_, archive_, timings_, std::move(target), name, {}});
    return MicUpdateJob([run](JobContext<MicLoaderEvent> context) { return run->update(context); });
}

QCoro::Task<> MicLoader::Run::update(JobContext<MicLoaderEvent> context) {
    // The context arrives only at start, so it is stored before any step reads job.
    job = context;
    logger.info(QStringLiteral("micloader: update, target: ") + name);
    try {
        co_await checkMicrophone();
        co_await transferTo();
        logger.info(QStringLiteral("micloader: update done, target: ") + name);
    } catch (...) {
        // Both paths log the close; the rethrow keeps the failure for the job's error event.
        logger.fine(QStringLiteral("micLoader closing"));
        throw;
    }
    logger.fine(QStringLiteral("micLoader closing"));
}

QCoro::Task<> MicLoader::Run::checkMicrophone() {
    // The console check uses its own reply time-out together with the run's cancel token.
    MicCtrl ctrl(*target, logger, timings.consoleTimeout, job->token());
    const MicHibernationResult watchdog = co_await ctrl.hibernation();
    if (watchdog.hibernation) {
        throw MicLoaderException(QStringLiteral("Hibernation enabled. Disable to allow update."));
    }
    const MicBatteryResult battery = co_await ctrl.batteryLvl();
    const QString level = battery.status + QStringLiteral(": ") + QString::number(battery.val);
    if (battery.status != kGoodBattery) {
        throw MicLoaderException(QStringLiteral("Battery level is too low (") + level + u')');
    }
    logger.fine(QStringLiteral("Battery level: ") + level);
}

const QByteArray &MicLoader::Run::firmware() const {
    if (archive->fwFiles().isEmpty()) {
        throw StateError(QStringLiteral("No element"));
    }
    const auto &[fileName, data] = archive->fwFiles().first();
    // An empty file would be announced to the microphone and then fail on its first block.
    if (data.isEmpty()) {
        throw MicLoaderException(QStringLiteral("Firmware file %1 is empty").arg(fileName));
    }
    return data;
}

QCoro::Task<> MicLoader::Run::transferTo() {
    logger.config(QStringLiteral("micloader: _transferTo"));
    MicFWU fwu(*target, logger, timings.fwu, job->token());
    // Read before the transfer, so a missing or empty firmware file fails without entering update
    // mode.
    const QByteArray &data = firmware();
    // The failure is kept outside the catch block because the cleanup must co_await, which a
    // handler cannot do.
    std::exception_ptr failure;
    try {
        co_await transferSteps(fwu, data);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    // A reply that timed out leaves update mode first; a failure to leave passes on instead.
    if (isKind<MicFWUException>(failure)) {
        co_await fwu.exitUpdateMode();
        emitStatus(MicrophoneUpdateStep::failure);
    } else {
        co_await leaveAfterFailure(fwu, failure);
    }
    std::rethrow_exception(failure);
}

// A microphone left in remote control mode ignores its console, the watchdog command of a
// disconnect included. One attempt; the failure that ended the transfer is what gets reported.
// A cancelled run asks too, without its cancelled token, so a cancel ends within the request's
// time-out with the microphone back on its console.
QCoro::Task<> MicLoader::Run::leaveAfterFailure(MicFWU &fwu, const std::exception_ptr &failure) {
    // Nothing hears the request over a lost link.
    if (!inRemoteMode || isKind<MicTargetError>(failure)) {
        co_return;
    }
    try {
        if (isKind<CancelledException>(failure)) {
            MicFWU uncancelled(*target, logger, timings.fwu);
            co_await uncancelled.exitUpdateMode();
        } else {
            co_await fwu.exitUpdateMode();
        }
        // Cleared only when the request succeeded; a failed request is only logged.
        inRemoteMode = false;
    } catch (...) {
        logger.warning(QStringLiteral("micloader: leaving update mode after a failure: ") +
                       errorText(std::current_exception()));
    }
}

QCoro::Task<> MicLoader::Run::transferSteps(MicFWU &fwu, const QByteArray &data) {
    // Remote mode counts from the confirmed reply onward, so a failed entry asks nothing
    // afterwards.
    co_await fwu.enterUpdateMode();
    inRemoteMode = true;
    emitStatus(MicrophoneUpdateStep::updateMode);
    const MicDataFrame initReply = co_await fwu.fileDownloadInit(static_cast<quint32>(data.size()));
    checkStatus(initReply, QStringLiteral("fileDownloadInit"));
    emitStatus(MicrophoneUpdateStep::downloading);
    // The checksum is the plain sum of every sent byte, built block by block and sent once all
    // blocks are confirmed.
    quint64 checksum = 0;
    co_await sendBlocks(fwu, data, checksum);
    const MicDataFrame completeReply = co_await fwu.fileDownloadComplete(static_cast<qint64>(checksum));
    checkStatus(completeReply, QStringLiteral("fileDownloadComplete"));
    logger.fine(QStringLiteral("Download complete"));
    // Back to the update-mode step while the file is renamed.
    emitStatus(MicrophoneUpdateStep::updateMode);
    const MicDataFrame renameReply = co_await fwu.fileRename();
    checkStatus(renameReply, QStringLiteral("fileRename"));
    co_await fwu.exitUpdateMode();
    inRemoteMode = false;
    emitStatus(MicrophoneUpdateStep::running);
}

QCoro::Task<> MicLoader::Run::sendBlocks(MicFWU &fwu, const QByteArray &data, quint64 &checksum) {
    // Rounds up, e.g. 600 bytes give 3 blocks of 256, 256 and 88 bytes.
    const qsizetype blocks = (data.size() + kBlockSize - 1) / kBlockSize;
    // The retry callbacks capture this pointer rather than the run.
    Logger *log = &logger;
    RetryPolicy policy(
        timings.blockRetry,
        [](const Exception &failure) { return dynamic_cast<const MicFWUException *>(&failure) != nullptr; },
        [log](const Exception &) { log->config(QStringLiteral("Timeout, retrying...")); });
    policy.token = job->token();
    for (qsizetype seq = 0; seq < blocks; ++seq) {
        // The last block may be shorter; its own size is sent as the length.
        const QByteArray block = data.mid(seq * kBlockSize, kBlockSize);
        // Each attempt sends a fresh command with the same sequence number and block.
        auto attempt = [&fwu, seq, block] {
            return fwu.fileDownloadData(static_cast<quint32>(seq), block, static_cast<quint16>(block.size()));
        };
        const MicDataFrame reply = co_await retry(attempt, policy);
        checkStatus(reply, QStringLiteral("fileDownloadData"));
        // Progress counts confirmed blocks, e.g. block seq 1 of 4 reports (1 + 1) / 4 × 100 = 50
        // percent.
        job->publish(UpdateProgress(name, double(seq + 1) / double(blocks) * 100.0));
        // Only a block whose status was ok adds to the checksum.
        checksum += byteSum(block);
    }
}

void MicLoader::Run::emitStatus(MicrophoneUpdateStep step) const {
    job->publish(UpdateStatus(name, std::nullopt, step));
}

} // namespace ks

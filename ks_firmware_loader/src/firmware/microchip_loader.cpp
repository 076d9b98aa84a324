/*
 * Runs a network firmware update as a job. update() copies the loader's settings into a shared
 * Run, which the job starts later. Run connects to each target in turn and drives it into its
 * bootloader over HTTP. It writes each firmware file over MCFWU as erase, program frames, CRC
 * check and reset, then waits for the device's web server. Every step is published as an event on
 * the job. The job context is stored in Run first, and every later call reaches the token and
 * publisher through it.
 */
#include "ks_firmware_loader/src/firmware/microchip_loader.h"

#include "ks_firmware_loader/src/cnap/cnap_socket.h"
#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/http/http_methods.h"
#include "ks_firmware_loader/src/text/ipv4_text.h"
#include "ks_firmware_loader/src/models/microchip_update_progress.h"
#include "ks_firmware_loader/src/models/update_status.h"
#include "ks_firmware_loader/src/async/fine_timer_slack.h"
#include "ks_firmware_loader/src/async/sleep.h"

#include <QtEndian>

namespace ks {

namespace {

// The last ten bytes of a firmware file: a little-endian start at offset 0, an end at offset 4 and
// two CRC bytes at offset 8.
constexpr int kTrailerSize = 10;
constexpr int kTrailerEndAt = 4;
constexpr int kTrailerCrcAt = 8;
constexpr int kBootloaderMajorNeedingReservation = 2;
const QByteArray kProgramFlashMarker("\xff\xff\xff\xff", 4);

QString hex(int value) { return QString::number(value, 16); }

// The trailer as READ_PROGRAM_CRC wants it: bytes 4 to 7 become end minus start.
QByteArray crcRequest(const QByteArray &firmware) {
    QByteArray trailer = firmware.right(kTrailerSize);
    const auto *bytes = reinterpret_cast<const uchar *>(trailer.constData());
    // For example, start 0x1000 and end 0x5000 turn bytes 4 to 7 into 0x4000, while the start and
    // CRC bytes stay as they were.
    const quint32 length = qFromLittleEndian<quint32>(bytes + kTrailerEndAt) - qFromLittleEndian<quint32>(bytes);
    qToLittleEndian(length, reinterpret_cast<uchar *>(trailer.data()) + kTrailerEndAt);
    return trailer;
}

QByteArray programFlashData(const QByteArray &firmware, int firstRecord, int records) {
    // A PROGRAM_FLASH payload: the marker, the byte count low byte first, then that many bytes
    // from the record where the batch starts.
    QByteArray data = kProgramFlashMarker;
    const auto byteCount = static_cast<quint16>(records * MCFWU::kRecordSize);
    data.append(static_cast<char>(byteCount & 0xFF));
    data.append(static_cast<char>(byteCount >> 8));
    data.append(firmware.mid(qsizetype(firstRecord) * MCFWU::kRecordSize, byteCount));
    return data;
}

} // namespace

QString toString(const LoaderEvent &event) {
    // Dispatches to whichever alternative the event holds; both provide the same member.
    return std::visit([](const auto &record) { return record.toString(); }, event);
}

const QString &targetOf(const LoaderEvent &event) {
    return std::visit([](const auto &record) -> const QString & { return record.target(); }, event);
}

// One update run: what it needs, owned for as long as it runs.
struct MicrochipLoader::Run {
    Logger &logger;
    std::shared_ptr<const CuaArchive> archive;
    QString accessValue;
    LoaderTimings timings;
    QStringList targets;
    // Empty until updateTargetsSequentially stores the context; emitStatus and every token lookup
    // depend on that.
    std::optional<JobContext<LoaderEvent>> job;

    QCoro::Task<> updateTargetsSequentially(JobContext<LoaderEvent> context);
    QCoro::Task<MicrochipUpdateStep> updateTarget(const QString &target, CNAPSocket &socket);
    QCoro::Task<> updateSingleTarget(MCFWU &mcfwu);
    QCoro::Task<> updateAllBinaries(MCFWU &mcfwu);
    QCoro::Task<> updateSingleBinary(MCFWU &mcfwu, quint16 sid, const QByteArray &firmware, int fileIndex);
    QCoro::Task<> checkProgramCrc(MCFWU &mcfwu, quint16 sid, const QByteArray &firmware);
    void checkFirmwareFiles(const QHostAddress &ip) const;
    void emitStatus(const QHostAddress &ip, MicrochipUpdateStep step, std::optional<int> attempts = std::nullopt);
};

MicrochipLoader::MicrochipLoader(Logger &logger, std::shared_ptr<const CuaArchive> archive, QString accessValue,
                                 LoaderTimings timings)
    : logger_(logger), archive_(std::move(archive)), accessValue_(std::move(accessValue)), timings_(timings) {}

UpdateJob MicrochipLoader::update(QStringList targets) const {
    // The run copies the settings and shares the archive, and the job's function holds the only
    // reference, so it lives as long as the job does.
    auto run = std::make_shared<Run>(Run{logger_, archive_, accessValue_, timings_, std::move(targets), {}});
    return UpdateJob([run](JobContext<LoaderEvent> context) { return run->updateTargetsSequentially(context); });
}

void MicrochipLoader::Run::emitStatus(const QHostAddress &ip, MicrochipUpdateStep step, std::optional<int> attempts) {
    job->publish(UpdateStatus(ip.toString(), attempts, step));
}

QCoro::Task<> MicrochipLoader::Run::updateTargetsSequentially(JobContext<LoaderEvent> context) {
    job = context;
    // One cancel token serves every connection of the run.
    SocketOptions socketOptions{timings.portRetry, job->token()};
    for (const QString &target : targets) {
        std::unique_ptr<CNAPSocket> socket;
        try {
            const QHostAddress address = parseIPv4(target);
            socket = co_await CNAPSocket::connect(address, socketOptions);
        } catch (const CancelledException &) {
            throw;
        } catch (...) {
            logger.info(QStringLiteral("Error returned from ") + errorText(std::current_exception()));
            co_return;
        }
        const MicrochipUpdateStep outcome = co_await updateTarget(target, *socket);
        // Published with the target text as given, after the steps published under the parsed
        // address.
        job->publish(UpdateStatus(target, std::nullopt, outcome));
        socket->close();
    }
    logger.info(QStringLiteral("All targets processed on socket"));
}

QCoro::Task<MicrochipUpdateStep> MicrochipLoader::Run::updateTarget(const QString &target, CNAPSocket &socket) {
    // A fresh bootloader session per target, on that target's socket and sharing the run's token.
    MCFWU mcfwu(socket, timings.mcfwu, job->token());
    mcfwu.setLogger(logger);
    try {
        co_await updateSingleTarget(mcfwu);
        // running means the device came back online with its application.
        co_return MicrochipUpdateStep::running;
    } catch (const CancelledException &) {
        throw;
    } catch (const TimeoutException &timeout) {
        logger.info(timeout.toString());
        co_return MicrochipUpdateStep::connectionTimeout;
    } catch (...) {
        logger.severe(target + QStringLiteral(": ") + errorText(std::current_exception()));
        co_return MicrochipUpdateStep::failure;
    }
}

void MicrochipLoader::Run::checkFirmwareFiles(const QHostAddress &ip) const {
    // With nothing to write, the trigger would only leave the device waiting in its bootloader.
    if (archive->fwFiles().isEmpty()) {
        throw LoaderException(QStringLiteral("Firmware archive holds no firmware files"), ip);
    }
    for (const auto &[name, firmware] : archive->fwFiles()) {
        // Each file must hold at least one whole record, since updateSingleBinary always writes at
        // least one frame.
        if (firmware.size() < MCFWU::kRecordSize) {
            throw LoaderException(QStringLiteral("Firmware file %1 is shorter than one record").arg(name), ip);
        }
    }
}

QCoro::Task<> MicrochipLoader::Run::updateSingleTarget(MCFWU &mcfwu) {
    const QHostAddress ip = mcfwu.ip();
    // A bad archive must never leave a device erased.
    checkFirmwareFiles(ip);
    co_await updateAllBinaries(mcfwu);
    logger.config(QStringLiteral("target: %1 Update completed").arg(ip.toString()));
    const std::function<void(int)> onAttempt = [this, ip](int attemptsLeft) {
        emitStatus(ip, MicrochipUpdateStep::waiting, attemptsLeft);
    };
    const OnlineProbeOptions probe{onAttempt, timings.onlineAttempts, {timings.http, job->token()}};
    // Each probe attempt is reported as waiting with the attempts left.
    const bool online = co_await DeviceHttpMethods::isOnline(ip, probe);
    if (!online) {
        throw LoaderException(QStringLiteral("Target failed to come back online after update"), ip);
    }
}

QCoro::Task<> MicrochipLoader::Run::updateAllBinaries(MCFWU &mcfwu) {
    const QHostAddress ip = mcfwu.ip();
    logger.info(QStringLiteral("Starting update of device with address ") + ip.toString());
    emitStatus(ip, MicrochipUpdateStep::waiting);
    bool triggered = true;
    const HttpRequestOptions trigger{timings.http, job->token()};
    try {
        // A failed trigger is only logged, and the update still goes on to read boot info, whose
        // own attempts decide whether the device is reachable.
        co_await DeviceHttpMethods::triggerBootloader(ip, accessValue, trigger);
    } catch (const CancelledException &) {
        throw;
    } catch (const Exception &) {
        triggered = false;
    }
    if (!triggered) {
        logger.info(LoaderException(QStringLiteral("Cannot trigger device Bootloader mode via HTTP"), ip).toString());
    }
    throwIfCancelled(job->token());
    const std::function<void(int)> onRetry = [this, ip](int retry) {
        emitStatus(ip, MicrochipUpdateStep::waiting, retry);
    };
    for (const auto &[name, firmware] : archive->fwFiles()) {
        // Boot info is read again before every file, since the previous file ended with resetRun.
        const BootInfo info = co_await mcfwu.readBootInfo(timings.bootInfoAttempts, onRetry, timings.bootInfoTimeout);
        const quint16 sid = mcfwu.sidOf(info);
        if (info.header.devTypeId != archive->info().devTypeId) {
            // A device of another type is reset back to its application before the failure, so it
            // is never erased with the wrong firmware.
            co_await mcfwu.resetRun(sid);
            emitStatus(ip, MicrochipUpdateStep::resetRun);
            throw LoaderException(QStringLiteral("Cannot update device of type 0x%1 with software for type 0x%2")
                                      .arg(hex(info.header.devTypeId), hex(archive->info().devTypeId)),
                                  ip);
        }
        emitStatus(ip, MicrochipUpdateStep::bootloader);
        // Only bootloaders with this major version are reserved before erasing.
        if (info.header.blVersion.major == kBootloaderMajorNeedingReservation) {
            co_await mcfwu.reserveDevice(sid);
        }
        co_await mcfwu.eraseFlash(sid);
        emitStatus(ip, MicrochipUpdateStep::uploading);
        // The file's position in the archive's entries; a name not in the index gives the index's
        // default value.
        co_await updateSingleBinary(mcfwu, sid, firmware, archive->info().index.value(name));
        co_await checkProgramCrc(mcfwu, sid, firmware);
        co_await mcfwu.resetRun(sid);
        emitStatus(ip, MicrochipUpdateStep::resetRun);
    }
}

QCoro::Task<> MicrochipLoader::Run::updateSingleBinary(MCFWU &mcfwu, quint16 sid, const QByteArray &firmware,
                                                       int fileIndex) {
    // Whole records only: bytes past the last full record are not sent as program data.
    const int records = static_cast<int>(firmware.size() / MCFWU::kRecordSize);
    const int fileCount = static_cast<int>(archive->fwFiles().size());
    const FineTimerSlack exactPauses;
    int written = 0;
    do {
        // Frames of up to kRecordsPerFrame records. If a frame held 8, then 20 records would go as
        // 8, 8 and 4, publishing 40, 80 and 100 percent.
        const int batch = std::min(records - written, MCFWU::kRecordsPerFrame);
        QByteArray data = programFlashData(firmware, written, batch);
        co_await mcfwu.programFlash(sid, std::move(data));
        written += batch;
        job->publish(MicrochipUpdateProgress(mcfwu.ip().toString(), written * 100.0 / records, fileIndex, fileCount));
        // A pause after every frame, the last one too, that also ends early on cancellation.
        co_await sleepFor(timings.framePause, job->token(), Qt::PreciseTimer);
    } while (written < records);
}

QCoro::Task<> MicrochipLoader::Run::checkProgramCrc(MCFWU &mcfwu, quint16 sid, const QByteArray &firmware) {
    QByteArray request = crcRequest(firmware);
    // The two CRC bytes of the trailer, which crcRequest leaves unchanged.
    const QByteArray expected = request.mid(kTrailerCrcAt, 2);
    const ResponseFrame response = co_await mcfwu.readProgramCrc(sid, std::move(request));
    // Only the first two bytes of the device's answer are compared.
    if (response.data().left(2) != expected) {
        throw LoaderException(QStringLiteral("Program CRC verification failed"), mcfwu.ip());
    }
}

QCoro::Task<> MicrochipLoader::exitBootloader(QHostAddress address, Logger &logger, McfwuTimings timings) {
    logger.info(QStringLiteral("Target: %1, Exit bootloader").arg(address.toString()));
    // The socket and the connection close on every way out, so the port always goes back.
    const std::unique_ptr<CNAPSocket> socket = co_await CNAPSocket::connect(address);
    // With a default token this exit cannot be cancelled, and no retry is reported.
    MCFWU mcfwu(*socket, timings, CancelToken());
    mcfwu.setLogger(logger);
    const std::function<void(int)> noRetryCallback;
    const BootInfo info = co_await mcfwu.readBootInfo(kExitBootInfoAttempts, noRetryCallback, kExitBootInfoTimeout);
    const quint16 sid = mcfwu.sidOf(info);
    // Reserved whatever the bootloader version, unlike the update path.
    co_await mcfwu.reserveDevice(sid);
    co_await mcfwu.resetRun(sid);
}

} // namespace ks

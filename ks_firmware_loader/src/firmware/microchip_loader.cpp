#include "ks_firmware_loader/src/firmware/microchip_loader.h"

#include "ks_firmware_loader/src/cnap/cnap_socket.h"
#include "ks_firmware_loader/src/async/detached_task.h"
#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/async/event_loop_yield.h"
#include "ks_firmware_loader/src/http/http_methods.h"
#include "ks_firmware_loader/src/text/ipv4_text.h"
#include "ks_firmware_loader/src/models/microchip_update_progress.h"
#include "ks_firmware_loader/src/models/update_status.h"
#include "ks_firmware_loader/src/async/precise_sleep.h"

#include <QtEndian>

namespace ks {

namespace {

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
    const quint32 length = qFromLittleEndian<quint32>(bytes + kTrailerEndAt) - qFromLittleEndian<quint32>(bytes);
    qToLittleEndian(length, reinterpret_cast<uchar *>(trailer.data()) + kTrailerEndAt);
    return trailer;
}

QByteArray programFlashData(const QByteArray &firmware, int firstRecord, int records) {
    QByteArray data = kProgramFlashMarker;
    const auto byteCount = static_cast<quint16>(records * MCFWU::kRecordSize);
    data.append(static_cast<char>(byteCount & 0xFF));
    data.append(static_cast<char>(byteCount >> 8));
    data.append(firmware.mid(qsizetype(firstRecord) * MCFWU::kRecordSize, byteCount));
    return data;
}

} // namespace

MicrochipLoader::MicrochipLoader(Logger *logger, std::shared_ptr<const CuaArchive> archive, QString accessValue,
                                 LoaderTimings timings)
    : logger_(logger), archive_(std::move(archive)), accessValue_(std::move(accessValue)), timings_(timings) {}

std::shared_ptr<MicrochipLoader> MicrochipLoader::create(Logger *logger, std::shared_ptr<const CuaArchive> archive,
                                                         QString accessValue, LoaderTimings timings) {
    return std::shared_ptr<MicrochipLoader>(
        new MicrochipLoader(logger, std::move(archive), std::move(accessValue), timings));
}

BroadcastStream<LoaderProgressPtr> &MicrochipLoader::update(QStringList targets) {
    runDetached(updateTargetsSequentially(shared_from_this(), std::move(targets)),
                [logger = logger_](const QString &failure) {
                    if (logger) {
                        logger->severe(failure);
                    }
                });
    return progress_;
}

void MicrochipLoader::log(LogLevel level, const QString &message) const {
    if (logger_) {
        logger_->log(level, message);
    }
}

void MicrochipLoader::emitStatus(const QHostAddress &ip, MicrochipUpdateStep step, std::optional<int> attempts) {
    progress_.add(std::make_shared<UpdateStatus>(ip.toString(), attempts, step));
}

QCoro::Task<> MicrochipLoader::updateTargetsSequentially(std::shared_ptr<MicrochipLoader>, QStringList targets) {
    // A listener that subscribes right after update() returns sees every event.
    co_await yieldToEventLoop{};
    for (const QString &target : targets) {
        std::unique_ptr<CNAPSocket> socket;
        try {
            const QHostAddress address = parseIPv4(target);
            socket = co_await CNAPSocket::connect(address, timings_.portRetry);
        } catch (...) {
            log(LogLevel::info, QStringLiteral("Error returned from ") + errorText(std::current_exception()));
            progress_.close();
            co_return;
        }
        const MicrochipUpdateStep outcome = co_await updateTarget(target, *socket);
        progress_.add(std::make_shared<UpdateStatus>(target, std::nullopt, outcome));
        socket->close();
    }
    log(LogLevel::info, QStringLiteral("All targets processed on socket"));
    progress_.close();
}

QCoro::Task<MicrochipUpdateStep> MicrochipLoader::updateTarget(const QString &target, CNAPSocket &socket) {
    MCFWU mcfwu(socket, timings_.mcfwu);
    mcfwu.setLogger(logger_);
    try {
        co_await updateSingleTarget(mcfwu);
        co_return MicrochipUpdateStep::running;
    } catch (const TimeoutException &timeout) {
        log(LogLevel::info, timeout.toString());
        co_return MicrochipUpdateStep::connectionTimeout;
    } catch (...) {
        log(LogLevel::severe, target + QStringLiteral(": ") + errorText(std::current_exception()));
        co_return MicrochipUpdateStep::failure;
    }
}

void MicrochipLoader::checkFirmwareFiles(const QHostAddress &ip) const {
    for (const auto &[name, firmware] : archive_->fwFiles()) {
        if (firmware.size() < MCFWU::kRecordSize) {
            throw LoaderException(QStringLiteral("Firmware file %1 is shorter than one record").arg(name), ip);
        }
    }
}

QCoro::Task<> MicrochipLoader::updateSingleTarget(MCFWU &mcfwu) {
    const QHostAddress ip = mcfwu.ip();
    // A bad archive must never leave a device erased.
    checkFirmwareFiles(ip);
    co_await updateAllBinaries(mcfwu);
    log(LogLevel::config, QStringLiteral("target: %1 Update completed").arg(ip.toString()));
    const std::function<void(int)> onAttempt = [this, ip](int attemptsLeft) {
        emitStatus(ip, MicrochipUpdateStep::waiting, attemptsLeft);
    };
    const bool online = co_await DeviceHttpMethods::isOnline(ip, onAttempt, timings_.onlineAttempts, timings_.http);
    if (!online) {
        throw LoaderException(QStringLiteral("Target failed to come back online after update"), ip);
    }
}

QCoro::Task<> MicrochipLoader::updateAllBinaries(MCFWU &mcfwu) {
    const QHostAddress ip = mcfwu.ip();
    log(LogLevel::info, QStringLiteral("Starting update of device with address ") + ip.toString());
    emitStatus(ip, MicrochipUpdateStep::waiting);
    bool triggered = true;
    try {
        co_await DeviceHttpMethods::triggerBootloader(ip, accessValue_, timings_.http);
    } catch (const Exception &) {
        triggered = false;
    }
    if (!triggered) {
        log(LogLevel::info,
            LoaderException(QStringLiteral("Cannot trigger device Bootloader mode via HTTP"), ip).toString());
    }
    const std::function<void(int)> onRetry = [this, ip](int retry) {
        emitStatus(ip, MicrochipUpdateStep::waiting, retry);
    };
    for (const auto &[name, firmware] : archive_->fwFiles()) {
        const BootInfo info = co_await mcfwu.readBootInfo(timings_.bootInfoAttempts, onRetry, timings_.bootInfoTimeout);
        if (!info.header.sid) {
            throw LoaderException(QStringLiteral("Boot information holds no SID"), ip);
        }
        const quint16 sid = *info.header.sid;
        if (info.header.devTypeId != archive_->info().devTypeId) {
            co_await mcfwu.resetRun(sid);
            emitStatus(ip, MicrochipUpdateStep::resetRun);
            throw LoaderException(QStringLiteral("Cannot update device of type 0x%1 with software for type 0x%2")
                                      .arg(hex(info.header.devTypeId), hex(archive_->info().devTypeId)),
                                  ip);
        }
        emitStatus(ip, MicrochipUpdateStep::bootloader);
        if (info.header.blVersion.major == kBootloaderMajorNeedingReservation) {
            co_await mcfwu.reserveDevice(sid);
        }
        co_await mcfwu.eraseFlash(sid);
        emitStatus(ip, MicrochipUpdateStep::uploading);
        co_await updateSingleBinary(mcfwu, sid, firmware, archive_->info().index.value(name));
        co_await checkProgramCrc(mcfwu, sid, firmware);
        co_await mcfwu.resetRun(sid);
        emitStatus(ip, MicrochipUpdateStep::resetRun);
    }
}

QCoro::Task<> MicrochipLoader::updateSingleBinary(MCFWU &mcfwu, quint16 sid, const QByteArray &firmware,
                                                  int fileIndex) {
    const int records = static_cast<int>(firmware.size() / MCFWU::kRecordSize);
    const int fileCount = static_cast<int>(archive_->fwFiles().size());
    int written = 0;
    do {
        const int batch = std::min(records - written, MCFWU::kRecordsPerFrame);
        QByteArray data = programFlashData(firmware, written, batch);
        co_await mcfwu.programFlash(sid, std::move(data));
        written += batch;
        progress_.add(std::make_shared<MicrochipUpdateProgress>(mcfwu.ip().toString(), written * 100.0 / records,
                                                                fileIndex, fileCount));
        co_await sleepPrecisely(timings_.framePause);
    } while (written < records);
}

QCoro::Task<> MicrochipLoader::checkProgramCrc(MCFWU &mcfwu, quint16 sid, const QByteArray &firmware) {
    QByteArray request = crcRequest(firmware);
    const QByteArray expected = request.mid(kTrailerCrcAt, 2);
    const ResponseFrame response = co_await mcfwu.readProgramCrc(sid, std::move(request));
    if (response.data().left(2) != expected) {
        throw LoaderException(QStringLiteral("Program CRC verification failed"), mcfwu.ip());
    }
}

QCoro::Task<> MicrochipLoader::exitBootloader(QHostAddress address, Logger *logger, McfwuTimings timings) {
    if (logger) {
        logger->info(QStringLiteral("Target: %1, Exit bootloader").arg(address.toString()));
    }
    // The socket and the connection close on every way out, so the port always goes back.
    const std::unique_ptr<CNAPSocket> socket = co_await CNAPSocket::connect(address);
    MCFWU mcfwu(*socket, timings);
    mcfwu.setLogger(logger);
    const std::function<void(int)> noRetryCallback;
    const BootInfo info = co_await mcfwu.readBootInfo(kExitBootInfoAttempts, noRetryCallback, kExitBootInfoTimeout);
    if (!info.header.sid) {
        throw LoaderException(QStringLiteral("Boot information holds no SID"), address);
    }
    co_await mcfwu.reserveDevice(*info.header.sid);
    co_await mcfwu.resetRun(*info.header.sid);
}

} // namespace ks

#pragma once

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/firmware/cua_archive.h"
#include "ks_firmware_loader/src/http/http_client.h"
#include "ks_firmware_loader/src/logging/logger.h"
#include "ks_firmware_loader/src/bootloader/mcfwu.h"
#include "ks_firmware_loader/src/models/loader_progress.h"
#include "ks_firmware_loader/src/models/microchip_update_step.h"
#include "ks_firmware_loader/src/cnap/udp_socket.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <memory>

namespace ks {

// Attempts, time-outs and pauses of a network update; tests shrink them.
struct LoaderTimings {
    McfwuTimings mcfwu;
    int bootInfoAttempts = MCFWU::kBootInfoAttempts;
    std::chrono::milliseconds bootInfoTimeout = MCFWU::kBootInfoTimeout;
    HttpTimeouts http;
    int onlineAttempts = 40;
    std::chrono::milliseconds framePause{1};
    RetryOptions portRetry = UDPSocketPurse::kAcquireRetry;
};

// Updates network devices one after another from a firmware archive: into the bootloader over
// HTTP, every firmware file written and checked over the bootloader protocol, back to the
// application, and waits until the device's web server answers again.
class MicrochipLoader : public std::enable_shared_from_this<MicrochipLoader> {
public:
    static constexpr int kExitBootInfoAttempts = 2;
    static constexpr std::chrono::milliseconds kExitBootInfoTimeout{1000};

    // accessValue is what the device's web page wants before it enters its bootloader.
    static std::shared_ptr<MicrochipLoader> create(Logger *logger, std::shared_ptr<const CuaArchive> archive,
                                                   QString accessValue, LoaderTimings timings = {});

    // Starts at once; the first event comes after the call has returned. Each target ends with
    // one of running, failure and connectionTimeout; the stream carries no errors and closes
    // when every target is processed, or early when a target is no address or no port is free.
    BroadcastStream<LoaderProgressPtr> &update(QStringList targets);

    // Takes a device out of its bootloader back into its application.
    static QCoro::Task<> exitBootloader(QHostAddress address, Logger *logger, McfwuTimings timings = {});

    MicrochipLoader(const MicrochipLoader &) = delete;
    MicrochipLoader &operator=(const MicrochipLoader &) = delete;

private:
    MicrochipLoader(Logger *logger, std::shared_ptr<const CuaArchive> archive, QString accessValue,
                    LoaderTimings timings);

    QCoro::Task<> updateTargetsSequentially(std::shared_ptr<MicrochipLoader> keepAlive, QStringList targets);
    QCoro::Task<MicrochipUpdateStep> updateTarget(const QString &target, CNAPSocket &socket);
    QCoro::Task<> updateSingleTarget(MCFWU &mcfwu);
    QCoro::Task<> updateAllBinaries(MCFWU &mcfwu);
    QCoro::Task<> updateSingleBinary(MCFWU &mcfwu, quint16 sid, const QByteArray &firmware, int fileIndex);
    QCoro::Task<> checkProgramCrc(MCFWU &mcfwu, quint16 sid, const QByteArray &firmware);
    void checkFirmwareFiles(const QHostAddress &ip) const;
    void emitStatus(const QHostAddress &ip, MicrochipUpdateStep step, std::optional<int> attempts = std::nullopt);
    void log(LogLevel level, const QString &message) const;

    Logger *logger_;
    std::shared_ptr<const CuaArchive> archive_;
    QString accessValue_;
    LoaderTimings timings_;
    BroadcastStream<LoaderProgressPtr> progress_;
};

} // namespace ks

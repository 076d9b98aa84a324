#pragma once

#include "ks_firmware_loader/src/async/job.h"
#include "ks_firmware_loader/src/firmware/cua_archive.h"
#include "ks_firmware_loader/src/http/http_client.h"
#include "ks_firmware_loader/src/http/http_methods.h"
#include "ks_firmware_loader/src/logging/logger.h"
#include "ks_firmware_loader/src/bootloader/mcfwu.h"
#include "ks_firmware_loader/src/models/microchip_update_progress.h"
#include "ks_firmware_loader/src/models/update_status.h"
#include "ks_firmware_loader/src/models/microchip_update_step.h"
#include "ks_firmware_loader/src/cnap/udp_socket.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <memory>
#include <variant>

namespace ks {

// Attempts, time-outs and pauses of a network update; tests shrink them.
struct LoaderTimings {
    McfwuTimings mcfwu;
    int bootInfoAttempts = MCFWU::kBootInfoAttempts;
    std::chrono::milliseconds bootInfoTimeout = MCFWU::kBootInfoTimeout;
    HttpTimeouts http;
    int onlineAttempts = OnlineProbeOptions::kAttempts;
    std::chrono::milliseconds framePause{1};
    RetryOptions portRetry = UDPSocketPurse::kAcquireRetry;
};

// What a network update reports: each target's steps and outcome, and its programming progress.
using LoaderEvent = std::variant<UpdateStatus, MicrochipUpdateProgress>;
using UpdateJob = Job<LoaderEvent>;

// The event's text form.
QString toString(const LoaderEvent &event);
const QString &targetOf(const LoaderEvent &event);

// Updates network devices one after another from a firmware archive: into the bootloader over
// HTTP, every firmware file written and checked over the bootloader protocol, back to the
// application, and waits until the device's web server answers again.
class MicrochipLoader {
public:
    static constexpr int kExitBootInfoAttempts = 2;
    static constexpr std::chrono::milliseconds kExitBootInfoTimeout{1000};

    // accessValue is what the device's web page wants before it enters its bootloader.
    MicrochipLoader(Logger &logger, std::shared_ptr<const CuaArchive> archive, QString accessValue,
                    LoaderTimings timings);
    MicrochipLoader(Logger &logger, std::shared_ptr<const CuaArchive> archive, QString accessValue)
        : MicrochipLoader(logger, std::move(archive), std::move(accessValue), LoaderTimings()) {}

    // The update as a job, not started yet: listen to its events, then start it. Each target
    // ends with one of running, failure and connectionTimeout; the stream carries no errors
    // and closes when every target is processed, or early when a target is no address or no
    // port is free. The run owns what it needs, so it may outlive the loader; dropping the job
    // handle stops it at its next wait and gives every port back.
    UpdateJob update(QStringList targets) const;

    // Takes a device out of its bootloader back into its application.
    static QCoro::Task<> exitBootloader(QHostAddress address, Logger &logger, McfwuTimings timings);
    static QCoro::Task<> exitBootloader(QHostAddress address, Logger &logger) {
        return exitBootloader(std::move(address), logger, McfwuTimings());
    }

    struct Run;

private:
    Logger &logger_;
    std::shared_ptr<const CuaArchive> archive_;
    QString accessValue_;
    LoaderTimings timings_;
};

} // namespace ks

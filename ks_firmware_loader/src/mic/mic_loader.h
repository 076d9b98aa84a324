#pragma once

#include "ks_firmware_loader/src/async/job.h"
#include "ks_firmware_loader/src/async/retry.h"
#include "ks_firmware_loader/src/firmware/cua_archive.h"
#include "ks_firmware_loader/src/logging/logger.h"
#include "ks_firmware_loader/src/mic/mic_ctrl.h"
#include "ks_firmware_loader/src/mic/mic_fwu.h"
#include "ks_firmware_loader/src/mic/mic_target.h"
#include "ks_firmware_loader/src/models/update_progress.h"
#include "ks_firmware_loader/src/models/update_status.h"

#include <memory>
#include <variant>

namespace ks {

// Time-outs and the retry of unconfirmed blocks of a microphone update; tests shrink them.
struct MicLoaderTimings {
    MicFwuTimeouts fwu;
    std::chrono::milliseconds consoleTimeout = MicCtrl::kReplyTimeout;
    // 3 attempts, about 200 ms before the second and 400 ms before the third.
    RetryOptions blockRetry{3, std::chrono::milliseconds(100), 0.25, std::chrono::milliseconds(30'000)};
};

// What a microphone update reports: its steps and the share of blocks confirmed.
using MicLoaderEvent = std::variant<UpdateStatus, UpdateProgress>;
using MicUpdateJob = Job<MicLoaderEvent>;

QString toString(const MicLoaderEvent &event);

// Updates one connected microphone: checks its watchdog and battery, copies the archive's first
// firmware file onto it as "/xfer.dat" in blocks of 256 bytes, renames it to "/update.cyacd" and
// leaves remote control mode. The microphone installs the file at its next reset.
class MicLoader {
public:
    static constexpr int kBlockSize = 256;
    static inline const QString kUnknownTarget = QStringLiteral("UNKNOWN");

    MicLoader(Logger &logger, std::shared_ptr<const CuaArchive> archive, MicLoaderTimings timings);
    MicLoader(Logger &logger, std::shared_ptr<const CuaArchive> archive)
        : MicLoader(logger, std::move(archive), MicLoaderTimings()) {}

    // The update as a job, not started yet: listen to its events, then start it. Starting writes
    // the first command; the first event comes after a reply. A failure arrives as one error just
    // before the stream closes. The run keeps the target alive but never closes it; a cancel, or
    // dropping the job handle, ends the run at its next wait, and a run in remote control mode
    // then asks once to leave it.
    MicUpdateJob update(std::shared_ptr<MicTarget> target) const;

    struct Run;

private:
    Logger &logger_;
    std::shared_ptr<const CuaArchive> archive_;
    MicLoaderTimings timings_;
};

} // namespace ks

#pragma once

#include "ks_tidewell_app/src/features/device_http/data/device_http_methods.h"

#include "ks_firmware_loader/src/config/mccfg.h"
#include "ks_firmware_loader/src/firmware/microchip_loader.h"

#include <chrono>

namespace tidewell {

// Limits, waits and attempts of an update run; tests shrink them.
struct FirmwareUpdateTimings {
    static constexpr int kMaxLoaders = 15;
    static constexpr int kBackupOnlineAttempts = 1;
    static constexpr std::chrono::milliseconds kRestorePause{2000};
    static constexpr int kRestoreOnlineAttempts = 40;

    int maxLoaders = kMaxLoaders;
    int backupOnlineAttempts = kBackupOnlineAttempts;
    // After the restored file's upload, before the first online check.
    std::chrono::milliseconds restorePause = kRestorePause;
    int restoreOnlineAttempts = kRestoreOnlineAttempts;
    ks::LoaderTimings loader;
    DeviceOnlineCheckOptions online;
    DeviceRenameOptions rename;
    ks::MccfgOptions mccfg;
};

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/features/database/data/store/record_readers.h"

#include "ks_firmware_loader/src/logging/logger.h"

#include <chrono>

namespace tidewell {

struct StoreOptions {
    // How long an operation waits for a lock another connection holds before it fails as busy.
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};
    // How often a watched store looks for commits made through other connections.
    static constexpr std::chrono::milliseconds kDefaultWatchPollInterval{200};

    std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout;
    std::chrono::milliseconds watchPollInterval = kDefaultWatchPollInterval;
    // Gets a WARNING when a watch cannot look for changes.
    ks::Logger *logger = &ks::Logger::silent();
    // Every stored record of these entities is read before the store opens: one they cannot read
    // refuses the store as damaged.
    RecordReaders recordReaders;
};

} // namespace tidewell

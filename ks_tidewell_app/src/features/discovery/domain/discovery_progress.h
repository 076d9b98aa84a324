#pragma once

#include "ks_firmware_loader/src/models/scanner_progress.h"

namespace tidewell {

// How far a sweep has got, as the progress ring shows it: addresses in all, queried, finished.
struct DiscoveryProgress {
    int total = 0;
    int sent = 0;
    int done = 0;

    static DiscoveryProgress fromScannerProgress(const ks::ScannerProgress &progress) {
        return {progress.total, progress.sent, progress.done};
    }

    bool operator==(const DiscoveryProgress &) const = default;
};

} // namespace tidewell

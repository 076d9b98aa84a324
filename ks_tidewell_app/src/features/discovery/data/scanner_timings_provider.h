#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include "ks_firmware_loader/src/scanner/ks_device_scanner.h"

namespace tidewell {

// The waits of the scanners that the device repositories make; the scanner's own defaults
// unless set (tests shorten them).
using ScannerTimingsHolder = StateNotifier<ks::ScannerTimings>;

// Kept for the whole run.
extern const Provider<ScannerTimingsHolder> scannerTimingsProvider;

} // namespace tidewell

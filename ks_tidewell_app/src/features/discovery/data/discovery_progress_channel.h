#pragma once

#include "ks_tidewell_app/src/features/discovery/domain/discovery_progress.h"

#include "ks_firmware_loader/src/async/broadcast_stream.h"

namespace tidewell {

// The one progress channel that every device repository shares: made on first use, on the
// event loop's thread, and never closed.
class DiscoveryProgressChannel {
public:
    static ks::BroadcastStream<DiscoveryProgress> &instance();
};

} // namespace tidewell

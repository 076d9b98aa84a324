/*
 * A function-local static gives the single shared progress stream, built on first call.
 */
#include "ks_tidewell_app/src/features/discovery/data/discovery_progress_channel.h"

namespace tidewell {

ks::BroadcastStream<DiscoveryProgress> &DiscoveryProgressChannel::instance() {
    static ks::BroadcastStream<DiscoveryProgress> channel;
    return channel;
}

} // namespace tidewell

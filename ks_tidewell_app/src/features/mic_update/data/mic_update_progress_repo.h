#pragma once

#include "ks_tidewell_app/src/utils/providers/async_value.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/mic/mic_loader.h"

namespace tidewell {

// The latest event of the microphone transfer: loading until the first event, then the last
// one, kept after the transfer ends; an error in the stream is the value until the next event.
class MicUpdateProgressRepo : public StateNotifier<AsyncValue<ks::MicLoaderEvent>> {
public:
    MicUpdateProgressRepo() : StateNotifier(AsyncValue<ks::MicLoaderEvent>::loading()) {}

    // Relays every event and error of the stream until it closes. One stream at a time: a new
    // one takes the place of the one relayed before.
    void addUpdateStream(ks::BroadcastStream<ks::MicLoaderEvent> &stream);

private:
    ks::Subscription relay_;
};

// Kept for the whole run.
extern const Provider<MicUpdateProgressRepo> micUpdateProgressRepoProvider;

} // namespace tidewell

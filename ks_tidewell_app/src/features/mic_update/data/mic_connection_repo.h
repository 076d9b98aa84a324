#pragma once

#include "ks_tidewell_app/src/features/mic_update/domain/mic_connection.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include "ks_firmware_loader/src/async/subscription.h"

#include <memory>

namespace tidewell {

// The connection to the microphone, or none (null). It owns the connected target from the
// moment it is set until clear() closes it, and with it the watch on the target's errors, so
// that a lost link is noticed whoever started the connection.
class MicConnectionRepo : public StateNotifier<std::shared_ptr<MicConnection>> {
public:
    MicConnectionRepo() : StateNotifier(nullptr) {}
    // Closes a target still held, as when the application ends.
    ~MicConnectionRepo() override;

    // Publishes a new connection and takes the watch on its target's errors.
    void set(std::shared_ptr<MicConnection> connection, ks::Subscription errorWatch);
    // Publishes a new connection with the same target and the given info. Fails with
    // "micConnectionRepo: updateInfo: No connection to a microphone" when there is none.
    void updateInfo(MicInfo info);
    // Fails with "micConnectionRepo: getInfo: No connection to a microphone" when there is none.
    MicInfo getInfo() const;
    // Closes the connection's target, if there is one, ends its error watch and publishes none.
    void clear();

    // Whether the held connection is the one on this target.
    bool holds(const ks::MicTarget &target) const;

private:
    ks::Subscription errorWatch_;
};

// Kept for the whole run.
extern const Provider<MicConnectionRepo> micConnectionRepoProvider;

} // namespace tidewell

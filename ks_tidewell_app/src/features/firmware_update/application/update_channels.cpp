/*
 * Keeps per-address broadcast streams in two hashes. Status channels are reused, progress channels
 * are replaced on each request, and events for an address without a channel are dropped.
 */
#include "ks_tidewell_app/src/features/firmware_update/application/update_channels.h"

namespace tidewell {

std::shared_ptr<StatusChannel> UpdateChannels::statusFor(const QHostAddress &address) {
    // operator[] inserts a null entry for an unseen address, and the check below fills that entry.
    std::shared_ptr<StatusChannel> &channel = status_[address];
    if (!channel) {
        channel = std::make_shared<StatusChannel>();
    }
    return channel;
}

std::shared_ptr<ProgressChannel> UpdateChannels::newProgressFor(const QHostAddress &address) {
    auto channel = std::make_shared<ProgressChannel>();
    // insert overwrites the entry, so the earlier channel gets no further events.
    progress_.insert(address, channel);
    return channel;
}

void UpdateChannels::publish(const QHostAddress &address, const ks::UpdateStatus &status) const {
    if (const auto channel = status_.value(address)) {
        channel->add(status);
    }
}

void UpdateChannels::publish(const QHostAddress &address, const ks::MicrochipUpdateProgress &progress) const {
    if (const auto channel = progress_.value(address)) {
        channel->add(progress);
    }
}

} // namespace tidewell

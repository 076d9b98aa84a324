#pragma once

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/models/microchip_update_progress.h"
#include "ks_firmware_loader/src/models/update_status.h"

#include <QHash>
#include <QHostAddress>

#include <memory>

namespace tidewell {

using StatusChannel = ks::BroadcastStream<ks::UpdateStatus>;
using ProgressChannel = ks::BroadcastStream<ks::MicrochipUpdateProgress>;

// The per-address event channels of the device table: one status channel per address, made on
// first request and never closed; a progress channel that each request replaces.
class UpdateChannels {
public:
    std::shared_ptr<StatusChannel> statusFor(const QHostAddress &address);
    std::shared_ptr<ProgressChannel> newProgressFor(const QHostAddress &address);

    // To the address's channel, if it has one.
    void publish(const QHostAddress &address, const ks::UpdateStatus &status) const;
    void publish(const QHostAddress &address, const ks::MicrochipUpdateProgress &progress) const;

private:
    QHash<QHostAddress, std::shared_ptr<StatusChannel>> status_;
    QHash<QHostAddress, std::shared_ptr<ProgressChannel>> progress_;
};

} // namespace tidewell

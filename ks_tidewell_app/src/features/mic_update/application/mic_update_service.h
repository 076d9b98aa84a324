#pragma once

#include "ks_tidewell_app/src/features/mic_update/application/mic_update_timings.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include "ks_firmware_loader/src/mic/mic_loader.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace tidewell {

class ProviderContainer;

// Sends a firmware archive to the connected microphone, and resets it into the new firmware.
class MicUpdateService : public std::enable_shared_from_this<MicUpdateService> {
public:
    explicit MicUpdateService(ProviderContainer &container, MicUpdateTimings timings = {});

    // Reads the archive at once (failing with the archive reader's error) and copies its firmware
    // onto the microphone; the progress holder relays the transfer's events, and the running
    // transfer's holder can stop it. Fails with the transfer's error.
    QCoro::Task<> transfer(QString path);
    // Resets the microphone and follows its output until it reports its new firmware running.
    // Fails with the reset command's error, or with a bare text (see MicResetWatch).
    QCoro::Task<> reset();

private:
    std::shared_ptr<ks::MicTarget> connectedTarget(const QString &operation) const;
    ks::Logger &logger() const;

    ProviderContainer &container_;
    MicUpdateTimings timings_;
};

// Made anew when first read, with the timings micUpdateTimingsProvider holds then; released when
// nothing holds it.
extern const Provider<MicUpdateService> micUpdateServiceProvider;

} // namespace tidewell

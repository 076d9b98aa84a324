/*
 * Tracks whether the connected microphone is in registration mode. On watch it subscribes to the
 * connection's byte stream and sends a status command, and each received chunk may flip the flag.
 * A press only writes the register command; the flag follows the microphone's reply. The
 * connection is read once, so a later connection is never seen by this model.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_registration_model.h"

#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/error_text.h"

namespace tidewell {

void MicRegistrationModel::watch(ProviderContainer &container) {
    conn_ = container.read(micConnectionRepoProvider)->state();
    // Without a connection nothing is subscribed and no status is sent; toggle then only logs.
    if (!conn_) {
        return;
    }
    // Kept in streamSub_, so listening lasts as long as this model does.
    streamSub_ = conn_->target->stream().listen([this](const QByteArray &chunk) { onChunk(chunk); });
    checkMicStatus();
}

void MicRegistrationModel::checkMicStatus() {
    // A refused status check leaves the label as it is; a press will show whether the link works.
    try {
        write(kStatusCommand);
    } catch (...) {
        presentationLogger().warning(QStringLiteral("MicRegistrationBtnWidget: status check not sent: ") +
                                     ks::errorText(std::current_exception()));
        return;
    }
    presentationLogger().info(QStringLiteral("Sent status check command: ") + kStatusCommand);
}

void MicRegistrationModel::onChunk(const QByteArray &chunk) {
    // Each chunk is matched alone, so a phrase split across two chunks is missed. A chunk holding
    // both phrases counts as registration mode, because that test comes first.
    const QString text = QString::fromLatin1(chunk).trimmed();
    presentationLogger().info(QStringLiteral("Received response: ") + text);
    bool registering = registering_;
    if (text.contains(QStringLiteral("registration mode"))) {
        registering = true;
    } else if (text.contains(QStringLiteral("Registration aborted"))) {
        registering = false;
    }
    // Emits only on a real change.
    if (registering != registering_) {
        registering_ = registering;
        emit registeringChanged();
    }
}

void MicRegistrationModel::toggle() {
    if (!conn_) {
        presentationLogger().warning(QStringLiteral("Mic connection not available"));
        return;
    }
    // A refused write ends the press here; the bridge logs it.
    launch([this]() -> QCoro::Task<> {
        write(kRegisterCommand);
        presentationLogger().info(QStringLiteral("Sent command: ") + kRegisterCommand);
        co_return;
    });
}

void MicRegistrationModel::write(const QString &command) const {
    // Writes straight to the target's port without waiting for an answer; any reply arrives
    // through onChunk.
    conn_->target->port().write(command.toLatin1());
}

} // namespace tidewell

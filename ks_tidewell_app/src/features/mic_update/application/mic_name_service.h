#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"

#include "ks_firmware_loader/src/mic/mic_ctrl.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

namespace tidewell {

class ProviderContainer;

// Renames the connected microphone.
class MicNameService : public std::enable_shared_from_this<MicNameService> {
public:
    explicit MicNameService(ProviderContainer &container,
                            std::chrono::milliseconds replyTimeout = ks::MicCtrl::kReplyTimeout);

    // Sets the name, or clears it for an empty name (the microphone then holds one blank), and
    // writes it into the held info without publishing. Fails with the console command's error
    // for a name it refuses (longer than 16 characters, or one it cannot send).
    QCoro::Task<> set(QString name);

private:
    ProviderContainer &container_;
    std::chrono::milliseconds replyTimeout_;
};

// Made anew when first read; released when nothing holds it.
extern const Provider<MicNameService> micNameServiceProvider;

} // namespace tidewell

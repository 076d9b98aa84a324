#pragma once

#include "ks_tidewell_app/src/features/mic_update/data/mic_product_names.h"
#include "ks_tidewell_app/src/features/mic_update/domain/mic_info.h"
#include "ks_tidewell_app/src/features/mic_update/domain/mic_short_info.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include "ks_firmware_loader/src/mic/mic_ctrl.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace tidewell {

class ProviderContainer;

// Connects to one microphone at a time and keeps its activity watchdog off while connected.
class MicConnectionService : public std::enable_shared_from_this<MicConnectionService> {
public:
    static inline const QString kNotAvailable =
        QStringLiteral("Device not available. Rescan to show available devices");
    static inline const QString kDisconnectFailed = QStringLiteral("Device connection lost...");
    // The product name of a model whose entry has none, when connected without scan information.
    static inline const QString kNoProductName = QStringLiteral("N/A");

    MicConnectionService(ProviderContainer &container, std::shared_ptr<const MicProductNames> productNames,
                         std::chrono::milliseconds replyTimeout = ks::MicCtrl::kReplyTimeout);

    // Opens the port, switches the watchdog off, reads the microphone and publishes the
    // connection. scanned is the scan's record of the microphone, none for a port chosen by hand.
    // A port that cannot be opened shows kNotAvailable and completes; a command that fails closes
    // the port again and fails the call. Fails with "Already connected to a microphone" while a
    // connection is held.
    QCoro::Task<> connect(QString port, std::optional<MicShortInfo> scanned);
    // After a reset into new firmware: switches the watchdog off again and refreshes the version.
    QCoro::Task<> reconnect();
    // Switches the watchdog back on and releases the connection, closing its port even when the
    // microphone no longer answers (then kDisconnectFailed is shown and the call fails).
    QCoro::Task<> disconnect();

private:
    QCoro::Task<MicInfo> readInfo(ks::MicCtrl &ctrl, std::optional<MicShortInfo> scanned) const;
    QCoro::Task<MicInfo> readAll(ks::MicCtrl &ctrl) const;
    std::shared_ptr<ks::MicTarget> connectedTarget() const;
    ks::Logger &logger() const;
    ks::MicCtrl ctrlFor(ks::MicTarget &target) const;

    ProviderContainer &container_;
    std::shared_ptr<const MicProductNames> productNames_;
    std::chrono::milliseconds replyTimeout_;
};

// Made anew when first read, with the product map's names; released when nothing holds it.
extern const Provider<MicConnectionService> micConnectionServiceProvider;

} // namespace tidewell

#pragma once

#include "ks_firmware_loader/src/mic/mic_target.h"

#include <QString>

#include <memory>

namespace tidewell {

class ProviderContainer;

// Watches a connected target's stream for the error by which the serial link reports a lost
// device. On it: logs it at SEVERE, empties the found list, closes the target (through the
// connection holder when it holds this target) and shows the lost-connection notice.
class MicErrorWatch {
public:
    static inline const QString kConnectionLost =
        QStringLiteral("Device connection lost. Was the serial device unplugged?");

    // The watch lasts as long as the returned subscription; it belongs to the connection, not to
    // whoever started it. The container must outlive it.
    [[nodiscard]] static ks::Subscription start(ProviderContainer &container,
                                                const std::shared_ptr<ks::MicTarget> &target);

private:
    static void onError(ProviderContainer &container, const std::shared_ptr<ks::MicTarget> &target,
                        const std::exception_ptr &error);
};

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/utils/controllers/action_controller.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

namespace tidewell {

// Takes a device out of its bootloader and waits for it to come back: online, it is read again;
// never online, it is marked failed. A failed exit keeps the device's status.
class BootloaderExitController : public ActionController {
public:
    explicit BootloaderExitController(ProviderContainer &container)
        : ActionController(container, QStringLiteral("bootloaderExitController")) {}

    QCoro::Task<> exitBootloader(DeviceDBPtr device);
};

// Released when no bootloader row is shown.
extern const Provider<BootloaderExitController> bootloaderExitControllerProvider;

} // namespace tidewell

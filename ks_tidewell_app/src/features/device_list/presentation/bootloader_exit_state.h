#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/controller_state.h"
#include "ks_tidewell_app/src/features/device_list/presentation/bootloader_exit_controller.h"

#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The QML face of BootloaderExitController, shared by every bootloader row.
class BootloaderExitState : public ControllerState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit BootloaderExitState(QObject *parent = nullptr)
        : ControllerState(watchedController(bootloaderExitControllerProvider), parent) {}

    // The listed device of that row key (mac and school, DeviceTableRow::keyOf): another
    // school's record at the same address is never taken for it. None listed, nothing happens.
    Q_INVOKABLE void exitBootloader(const QString &key);
};

} // namespace tidewell

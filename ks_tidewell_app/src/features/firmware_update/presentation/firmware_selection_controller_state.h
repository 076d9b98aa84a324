#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/controller_state.h"
#include "ks_tidewell_app/src/features/firmware_update/presentation/firmware_selection_controller.h"

#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The state of the firmware update, for the tab-bar lock.
class FirmwareSelectionControllerState : public ControllerState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit FirmwareSelectionControllerState(QObject *parent = nullptr)
        : ControllerState(watchedController(firmwareSelectionControllerProvider), parent) {}
};

} // namespace tidewell

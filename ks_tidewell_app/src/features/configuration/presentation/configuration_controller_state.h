#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/controller_state.h"
#include "ks_tidewell_app/src/features/configuration/presentation/configuration_controller.h"

#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The state of the configuration run, for the tab-bar lock.
class ConfigurationControllerState : public ControllerState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ConfigurationControllerState(QObject *parent = nullptr)
        : ControllerState(watchedController(configurationControllerProvider), parent) {}
};

} // namespace tidewell

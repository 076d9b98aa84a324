#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/controller_state.h"
#include "ks_tidewell_app/src/features/discovery/presentation/discovery_controller.h"

#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The state of the scan and refresh, for the parts that only follow it (the tab-bar lock, the
// delete buttons).
class DiscoveryControllerState : public ControllerState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DiscoveryControllerState(QObject *parent = nullptr)
        : ControllerState(watchedController(discoveryControllerProvider), parent) {}
};

} // namespace tidewell

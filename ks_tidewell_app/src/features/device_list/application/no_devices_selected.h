#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

namespace tidewell {

// Whether no device is selected as a target; the device-list service keeps it in step.
class NoDevicesSelected : public StateNotifier<bool> {
public:
    explicit NoDevicesSelected(bool noneSelected) : StateNotifier(noneSelected) {}
};

// Released when unwatched. A new holder takes whether the service's selection is empty, since
// the selection outlives it (a tab switch must not leave the Update button wrong).
extern const Provider<NoDevicesSelected> noDevicesSelectedProvider;

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

namespace tidewell {

// Whether the microphone's service console is shown; set by the key chord, cleared by the
// console's close button.
class ConsoleState : public StateNotifier<bool> {
public:
    ConsoleState() : StateNotifier(false) {}
};

// Kept for the whole run, so the console stays shown across a disconnect.
extern const Provider<ConsoleState> consoleStateProvider;

} // namespace tidewell

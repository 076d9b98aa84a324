/*
 * Defines the run-long console-state provider, whose factory makes a ConsoleState that starts
 * false, with the console hidden.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/console_state.h"

namespace tidewell {

const Provider<ConsoleState> consoleStateProvider{QStringLiteral("consoleStateProvider"),
                                                  ProviderLifetime::keptForRun,
                                                  [](ProviderRef &) { return std::make_shared<ConsoleState>(); }};

} // namespace tidewell

/*
 * Keeps the set of ports with a running Locate as a state value. Each change copies the set, edits
 * the copy and stores it through setState.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_locate_ports.h"

namespace tidewell {

void MicLocatePorts::add(const QString &port) {
    QSet<QString> ports = state();
    ports.insert(port);
    setState(std::move(ports));
}

// A port added twice is in the set only once, so a single remove frees it even if two Locates
// overlapped on it.
void MicLocatePorts::remove(const QString &port) {
    QSet<QString> ports = state();
    ports.remove(port);
    setState(std::move(ports));
}

const Provider<MicLocatePorts> micLocatePortsProvider{QStringLiteral("micLocatePortsProvider"),
                                                      ProviderLifetime::keptForRun,
                                                      [](ProviderRef &) { return std::make_shared<MicLocatePorts>(); }};

} // namespace tidewell

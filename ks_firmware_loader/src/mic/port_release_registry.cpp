#include "ks_firmware_loader/src/mic/port_release_registry.h"

namespace ks {

PortReleaseRegistry &PortReleaseRegistry::instance() {
    static PortReleaseRegistry registry;
    return registry;
}

std::promise<void> PortReleaseRegistry::releasing(const QString &portName) {
    std::promise<void> released;
    pending_.insert(portName, released.get_future().share());
    return released;
}

void PortReleaseRegistry::awaitRelease(const QString &portName, std::chrono::milliseconds limit) {
    const auto found = pending_.constFind(portName);
    if (found == pending_.constEnd()) {
        return;
    }
    found->wait_for(limit);
    pending_.remove(portName);
}

} // namespace ks

#include "ks_firmware_loader/src/mic/port_release_registry.h"

#include "ks_firmware_loader/src/async/cancellation.h"
#include "ks_firmware_loader/src/async/sleep.h"

#include <QElapsedTimer>

namespace ks {

PortReleaseRegistry &PortReleaseRegistry::instance() {
    static PortReleaseRegistry registry;
    return registry;
}

std::promise<void> PortReleaseRegistry::releasing(const QString &portName) {
    std::promise<void> released;
    pending_.insert(portName, Pending{nextId_++, released.get_future().share()});
    return released;
}

QCoro::Task<> PortReleaseRegistry::released(QString portName, std::chrono::milliseconds limit) {
    const auto found = pending_.constFind(portName);
    if (found == pending_.constEnd()) {
        co_return;
    }
    const Pending pending = *found;
    QElapsedTimer clock;
    clock.start();
    while (pending.released.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
           clock.elapsed() < limit.count()) {
        co_await sleepFor(kReleasePoll, CancelToken(), Qt::PreciseTimer);
    }
    forget(portName, pending);
}

void PortReleaseRegistry::awaitRelease(const QString &portName, std::chrono::milliseconds limit) {
    const auto found = pending_.constFind(portName);
    if (found == pending_.constEnd()) {
        return;
    }
    const Pending pending = *found;
    pending.released.wait_for(limit);
    forget(portName, pending);
}

// Only the close it was made for: the port may have been opened and closed again meanwhile.
void PortReleaseRegistry::forget(const QString &portName, const Pending &pending) {
    const auto found = pending_.constFind(portName);
    if (found != pending_.constEnd() && found->id == pending.id) {
        pending_.erase(found);
    }
}

} // namespace ks

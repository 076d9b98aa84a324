#include "ks_firmware_loader/src/mic/port_release_registry.h"

#include <QTimer>

namespace ks {

PortReleaseNotice::PortReleaseNotice(std::promise<void> released, LoopPoster poster, Completer<> onLoop)
    : released_(std::move(released)), poster_(std::move(poster)), onLoop_(std::move(onLoop)) {}

void PortReleaseNotice::notify() {
    released_.set_value();
    poster_.post([onLoop = onLoop_]() mutable { onLoop.complete(); });
}

PortReleaseRegistry &PortReleaseRegistry::instance() {
    static PortReleaseRegistry registry;
    return registry;
}

std::unique_ptr<PortReleaseNotice> PortReleaseRegistry::releasing(const QString &portName) {
    std::promise<void> released;
    const Pending pending{nextId_++, released.get_future().share(), Completer<>()};
    pending_.insert(portName, pending);
    return std::make_unique<PortReleaseNotice>(std::move(released), handoff_.poster(), pending.onLoop);
}

QCoro::Task<> PortReleaseRegistry::released(QString portName, std::chrono::milliseconds limit) {
    const auto found = pending_.constFind(portName);
    if (found == pending_.constEnd()) {
        co_return;
    }
    const Pending pending = *found;
    QTimer deadline;
    deadline.setSingleShot(true);
    Completer<> done = pending.onLoop;
    QObject::connect(&deadline, &QTimer::timeout, [done]() mutable { done.complete(); });
    deadline.start(limit);
    Completer<> awaited = pending.onLoop;
    co_await awaited;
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

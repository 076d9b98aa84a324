/*
 * Tracks, per port name, a close whose release is still running, and lets opens wait for it. The
 * first waiter polls the shared future on the loop, drops the entry and settles seen for later
 * waiters. The blocking variant waits on the future directly.
 */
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
    // Each entry gets a fresh id, so forget can tell this close from a later one; a new close of
    // the same name replaces the entry.
    pending_.insert(portName, Pending{nextId_++, released.get_future().share(), {}, false});
    return released;
}

QCoro::Task<> PortReleaseRegistry::released(QString portName, std::chrono::milliseconds limit) {
    const auto found = pending_.find(portName);
    if (found == pending_.end()) {
        co_return;
    }
    Pending pending = *found;
    // The flag is set on the stored entry while the copy keeps the future and completer, so only
    // the first caller polls.
    if (std::exchange(found->watched, true)) {
        co_await pending.seen;
        co_return;
    }
    QElapsedTimer clock;
    clock.start();
    // A zero wait never blocks the loop; e.g. a 2000 ms limit at 5 ms steps allows about 400
    // checks.
    while (pending.released.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
           clock.elapsed() < limit.count()) {
        co_await sleepFor(kReleasePoll, CancelToken(), Qt::PreciseTimer);
    }
    forget(portName, pending);
    // The later waiters resume from the loop, after this one has gone on.
    pending.seen.complete();
}

void PortReleaseRegistry::awaitRelease(const QString &portName, std::chrono::milliseconds limit) {
    const auto found = pending_.constFind(portName);
    if (found == pending_.constEnd()) {
        return;
    }
    Pending pending = *found;
    // Blocks the caller for up to the limit; the entry is cleared even if the release never came.
    pending.released.wait_for(limit);
    forget(portName, pending);
    pending.seen.complete();
}

// Only the close it was made for: the port may have been opened and closed again meanwhile.
void PortReleaseRegistry::forget(const QString &portName, const Pending &pending) {
    const auto found = pending_.constFind(portName);
    if (found != pending_.constEnd() && found->id == pending.id) {
        pending_.erase(found);
    }
}

} // namespace ks

#pragma once

#include "ks_firmware_loader/src/async/completer.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <chrono>
#include <future>

namespace ks {

// Ports whose release is still running on their read worker, by name, so that opening the same
// port again waits for it instead of finding it busy. Used on the event loop only.
class PortReleaseRegistry {
public:
    // A worker leaves its wait within 500 ms; past this something is wrong and the open goes on.
    static constexpr std::chrono::milliseconds kMaxReleaseWait{2000};
    // How often an awaited release is looked at; the worker posts nothing to the loop, so that
    // nothing of it is left queued when the application ends.
    static constexpr std::chrono::milliseconds kReleasePoll{5};

    static PortReleaseRegistry &instance();

    // The returned promise is kept by the port's handle and set when the port is released.
    std::promise<void> releasing(const QString &portName);
    // Completes once the port's last close has let go of it, at once when none is running; the
    // loop runs on meanwhile. Opens that wait together go on in the order they asked, so the
    // first one gets the port and the later ones find it busy; all wait as long as the first.
    QCoro::Task<> released(QString portName, std::chrono::milliseconds limit = kMaxReleaseWait);
    // The same, blocking the calling thread; for synchronous opens that did not await released().
    void awaitRelease(const QString &portName, std::chrono::milliseconds limit = kMaxReleaseWait);

private:
    struct Pending {
        quint64 id = 0;
        std::shared_future<void> released;
        // Settled once the first waiter has seen the release; later waiters await it.
        Completer<> seen;
        bool watched = false;
    };

    void forget(const QString &portName, const Pending &pending);

    QHash<QString, Pending> pending_;
    quint64 nextId_ = 0;
};

} // namespace ks

#pragma once

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/loop_handoff.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <chrono>
#include <future>
#include <memory>

namespace ks {

// Told by a port's handle, on whichever thread lets go of the port last, that the port is free:
// a blocking waiter through the promise, the event loop through a post.
class PortReleaseNotice {
public:
    PortReleaseNotice(std::promise<void> released, LoopPoster poster, Completer<> onLoop);
    void notify();

private:
    std::promise<void> released_;
    LoopPoster poster_;
    Completer<> onLoop_;
};

// Ports whose release is still running on their read worker, by name, so that opening the same
// port again waits for it instead of finding it busy. Used on the event loop only.
class PortReleaseRegistry {
public:
    // A worker leaves its wait within 500 ms; past this something is wrong and the open goes on.
    static constexpr std::chrono::milliseconds kMaxReleaseWait{2000};

    static PortReleaseRegistry &instance();

    // The returned notice is kept by the port's handle and fired when the port is released.
    std::unique_ptr<PortReleaseNotice> releasing(const QString &portName);
    // Completes once the port's last close has let go of it, at once when none is running; the
    // loop runs on meanwhile.
    QCoro::Task<> released(QString portName, std::chrono::milliseconds limit = kMaxReleaseWait);
    // The same, blocking the calling thread; for synchronous opens that did not await released().
    void awaitRelease(const QString &portName, std::chrono::milliseconds limit = kMaxReleaseWait);

private:
    struct Pending {
        quint64 id = 0;
        std::shared_future<void> released;
        Completer<> onLoop;
    };

    void forget(const QString &portName, const Pending &pending);

    QHash<QString, Pending> pending_;
    quint64 nextId_ = 0;
    LoopHandoff handoff_;
};

} // namespace ks

#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <memory>
#include <utility>

namespace ks {

// What a worker thread keeps to hand values and errors back: post() may be called from any
// thread and runs the call on the event loop's thread, unless the handoff it came from has
// died by then, in which case the call is dropped. So a worker never reaches a dead owner.
class LoopPoster {
public:
    template <typename Call>
    void post(Call call) const {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive = alive_, call = std::move(call)]() mutable {
                if (alive.lock()) {
                    call();
                }
            },
            Qt::QueuedConnection);
    }

private:
    friend class LoopHandoff;
    explicit LoopPoster(std::weak_ptr<const bool> alive) : alive_(std::move(alive)) {}

    std::weak_ptr<const bool> alive_;
};

// Owned by the object on the event loop that starts a worker; the worker gets a poster() made
// before it starts. Made, used and destroyed on the event loop's thread only.
class LoopHandoff {
public:
    LoopHandoff() {
        Q_ASSERT_X(QThread::currentThread() == QCoreApplication::instance()->thread(), "ks::LoopHandoff",
                   "made outside the event loop's thread");
    }
    LoopHandoff(const LoopHandoff &) = delete;
    LoopHandoff &operator=(const LoopHandoff &) = delete;

    LoopPoster poster() const { return LoopPoster(alive_); }

private:
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace ks

#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <memory>
#include <mutex>
#include <utility>

namespace ks {

// Qt posts events under futex-based locks that ThreadSanitizer cannot see, so in its builds a
// lock held while posting and taken before the call makes the hand-off visible to it.
#if defined(__SANITIZE_THREAD__)
inline std::mutex &sanitizerHandoffLock() {
    static std::mutex lock;
    return lock;
}
#define KS_SANITIZER_HANDOFF_GUARD() const std::lock_guard sanitizerGuard(::ks::sanitizerHandoffLock())
#else
#define KS_SANITIZER_HANDOFF_GUARD() static_cast<void>(0)
#endif

// What a worker thread keeps to hand values and errors back: post() may be called from any
// thread and runs the call on the event loop's thread, unless the handoff it came from has
// died by then, in which case the call is dropped. So a worker never reaches a dead owner.
class LoopPoster {
public:
    template <typename Call>
    void post(Call call) const {
        KS_SANITIZER_HANDOFF_GUARD();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive = alive_, call = std::move(call)]() mutable {
                { KS_SANITIZER_HANDOFF_GUARD(); }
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

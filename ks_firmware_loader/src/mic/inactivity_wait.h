#pragma once

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/async/cancellation.h"
#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/mic/mic_target_error.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ks {

// Waits on a microphone's received bytes for a reply. After every chunk, examine looks at all
// bytes received since the wait began; the time limit restarts with every chunk. Listens from
// the moment it is made, so a reply to what is written afterwards is never missed.
template <typename T>
class InactivityWait : public std::enable_shared_from_this<InactivityWait<T>> {
public:
    // The reply, or none to go on waiting. chunk is the latest chunk, buffer everything so far.
    using Examine = std::function<std::optional<T>(const QByteArray &chunk, const QByteArray &buffer)>;
    // The failure for a wait that timed out, given everything received.
    using TimeoutError = std::function<std::exception_ptr(const QByteArray &buffer)>;

    static std::shared_ptr<InactivityWait> start(BroadcastStream<QByteArray> &stream, Examine examine,
                                                 std::chrono::milliseconds limit, TimeoutError timeoutError,
                                                 const CancelToken &token) {
        std::shared_ptr<InactivityWait> wait(new InactivityWait(std::move(examine), std::move(timeoutError)));
        wait->listen(stream, limit);
        wait->watchCancel(token);
        return wait;
    }

    // Settles with the reply, the stream's error, the time-out's failure, CancelledException, or
    // MicTargetError "Port closed" when the stream ends first.
    QCoro::Task<T> result() const {
        const Completer<T> result = result_;
        co_return co_await result;
    }

    // Ends the wait without settling it.
    void cancel() {
        subscription_.cancel();
        timer_.stop();
    }

private:
    InactivityWait(Examine examine, TimeoutError timeoutError)
        : examine_(std::move(examine)), timeoutError_(std::move(timeoutError)) {}

    void listen(BroadcastStream<QByteArray> &stream, std::chrono::milliseconds limit) {
        const std::weak_ptr<InactivityWait> weak = this->shared_from_this();
        subscription_ = stream.listen(
            [weak](const QByteArray &chunk) {
                if (const auto wait = weak.lock()) {
                    wait->onChunk(chunk);
                }
            },
            [weak](const std::exception_ptr &error) {
                if (const auto wait = weak.lock()) {
                    wait->fail(error);
                }
            },
            [weak] {
                if (const auto wait = weak.lock()) {
                    wait->fail(std::make_exception_ptr(MicTargetError(QStringLiteral("Port closed"))));
                }
            });
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(limit);
        QObject::connect(&timer_, &QTimer::timeout, [this] { fail(timeoutError_(buffer_)); });
        timer_.start();
    }

    void watchCancel(const CancelToken &token) {
        const std::weak_ptr<InactivityWait> weak = this->shared_from_this();
        cancelWatch_ = std::make_unique<CancelWatch>(token, [weak] {
            if (const auto wait = weak.lock()) {
                wait->fail(std::make_exception_ptr(CancelledException()));
            }
        });
    }

    void onChunk(const QByteArray &chunk) {
        if (result_.isCompleted()) {
            return;
        }
        timer_.start();
        buffer_ += chunk;
        try {
            if (std::optional<T> reply = examine_(chunk, buffer_)) {
                cancel();
                result_.complete(std::move(*reply));
            }
        } catch (...) {
            fail(std::current_exception());
        }
    }

    void fail(const std::exception_ptr &error) {
        cancel();
        result_.completeError(error);
    }

    Examine examine_;
    TimeoutError timeoutError_;
    QByteArray buffer_;
    Completer<T> result_;
    Subscription subscription_;
    QTimer timer_;
    std::unique_ptr<CancelWatch> cancelWatch_;
};

} // namespace ks

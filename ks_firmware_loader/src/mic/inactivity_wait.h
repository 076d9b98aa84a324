#pragma once

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/async/cancellation.h"
#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/mic/mic_target_error.h"
#include "ks_firmware_loader/src/mic/mic_wait_limits.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ks {

// Waits on a microphone's received bytes for a reply. After every chunk, examine looks at the
// new chunk behind the tail of what came before it; the time limit restarts with every chunk,
// and an overall limit ends a wait that a talking microphone would otherwise keep open. Listens
// from the moment it is made, so a reply to what is written afterwards is never missed.
template <typename T>
class InactivityWait : public std::enable_shared_from_this<InactivityWait<T>> {
public:
    // How much earlier text each chunk is examined with, so that a reply cut across chunks is
    // found; far longer than any reply of the console.
    static constexpr qsizetype kOverlapBytes = 4096;
    static constexpr qsizetype kKeptBytes = MicWaitLimits::kKeptBytes;
    static constexpr int kOverallLimitFactor = MicWaitLimits::kOverallLimitFactor;

    // The reply, or none to go on waiting. chunk is the latest chunk, window the chunk behind up
    // to kOverlapBytes of the bytes received before it.
    using Examine = std::function<std::optional<T>(const QByteArray &chunk, const QByteArray &window)>;
    // The failure for a wait that timed out, given the last bytes received.
    using TimeoutError = std::function<std::exception_ptr(const QByteArray &received)>;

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
        overallTimer_.stop();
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
        overallTimer_.setSingleShot(true);
        overallTimer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&overallTimer_, &QTimer::timeout, [this] { fail(timeoutError_(buffer_)); });
        overallTimer_.start(limit * kOverallLimitFactor);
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
        const QByteArray window = buffer_.right(kOverlapBytes) + chunk;
        keep(chunk);
        try {
            if (std::optional<T> reply = examine_(chunk, window)) {
                cancel();
                result_.complete(std::move(*reply));
            }
        } catch (...) {
            fail(std::current_exception());
        }
    }

    void keep(const QByteArray &chunk) {
        buffer_ += chunk;
        if (buffer_.size() > kKeptBytes) {
            buffer_.remove(0, buffer_.size() - kKeptBytes);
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
    QTimer overallTimer_;
    std::unique_ptr<CancelWatch> cancelWatch_;
};

} // namespace ks

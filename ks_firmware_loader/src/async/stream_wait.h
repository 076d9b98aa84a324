#pragma once

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/async/cancellation.h"
#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <QCoro/QCoroTask>
#include <QTimer>

#include <chrono>

namespace ks {

// Awaits the first event of the stream that matches, from the moment of the call: it listens
// before it returns, so an answer to something sent after the call is never missed. Fails with
// TimeoutException(timeoutMessage) at the deadline, with the stream's error, with StateError
// when the stream ends first, or with CancelledException as soon as the token is cancelled.
template <typename T, typename Predicate>
QCoro::Task<T> firstWhere(BroadcastStream<T> &stream, Predicate matches, std::chrono::milliseconds timeout,
                          QString timeoutMessage, CancelToken token) {
    Completer<T> result;
    const Subscription subscription = stream.listen(
        [result, matches](const T &value) mutable {
            if (!result.isCompleted() && matches(value)) {
                result.complete(value);
            }
        },
        [result](const std::exception_ptr &error) mutable { result.completeError(error); },
        [result]() mutable {
            result.completeError(std::make_exception_ptr(StateError(QStringLiteral("No element"))));
        });

    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, [result, message = std::move(timeoutMessage)]() mutable {
        result.completeError(std::make_exception_ptr(TimeoutException(message)));
    });
    deadline.start(timeout);
    const CancelWatch watch(token, [result]() mutable {
        result.completeError(std::make_exception_ptr(CancelledException()));
    });

    co_return co_await result;
}

template <typename T, typename Predicate>
QCoro::Task<T> firstWhere(BroadcastStream<T> &stream, Predicate matches, std::chrono::milliseconds timeout,
                          QString timeoutMessage) {
    return firstWhere(stream, std::move(matches), timeout, std::move(timeoutMessage), CancelToken());
}

// The next event of the stream, whatever it holds.
template <typename T>
QCoro::Task<T> nextEvent(BroadcastStream<T> &stream, std::chrono::milliseconds timeout, QString timeoutMessage,
                         CancelToken token) {
    return firstWhere(
        stream, [](const T &) { return true; }, timeout, std::move(timeoutMessage), std::move(token));
}

template <typename T>
QCoro::Task<T> nextEvent(BroadcastStream<T> &stream, std::chrono::milliseconds timeout, QString timeoutMessage) {
    return nextEvent(stream, timeout, std::move(timeoutMessage), CancelToken());
}

} // namespace ks

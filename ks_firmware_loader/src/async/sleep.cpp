/*
 * Suspends the coroutine until a single-shot QTimer fires or the token is cancelled, whichever
 * settles the shared Completer first.
 */
#include "ks_firmware_loader/src/async/sleep.h"

#include "ks_firmware_loader/src/async/completer.h"

#include <QTimer>

namespace ks {

QCoro::Task<> sleepFor(std::chrono::milliseconds duration, CancelToken token, Qt::TimerType timerType) {
    throwIfCancelled(token);
    Completer<> elapsed;
    QTimer timer;
    timer.setTimerType(timerType);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [elapsed]() mutable { elapsed.complete(); });
    const CancelWatch watch(token, [elapsed]() mutable {
        elapsed.completeError(std::make_exception_ptr(CancelledException()));
    });
    timer.start(duration);
    // The timer and the watch live in this coroutine frame, so both stay armed only while it waits
    // here.
    co_await elapsed;
}

} // namespace ks

/*
 * Sleeps on a single-shot precise timer that lives in the coroutine frame until its timeout fires.
 */
#include "ks_firmware_loader/src/async/precise_sleep.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace ks {

QCoro::Task<> sleepPrecisely(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await qCoro(timer).waitForTimeout();
}

} // namespace ks

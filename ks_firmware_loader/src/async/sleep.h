#pragma once

#include "ks_firmware_loader/src/async/cancellation.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace ks {

// Waits for the given time, or fails with CancelledException as soon as the token is cancelled.
// A precise timer keeps a 1 ms pause near 1 ms; a coarse one may stretch it several times.
QCoro::Task<> sleepFor(std::chrono::milliseconds duration, CancelToken token,
                       Qt::TimerType timerType = Qt::CoarseTimer);

} // namespace ks

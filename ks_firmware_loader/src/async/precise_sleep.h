#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

namespace ks {

// Waits for the given time on a precise timer: a coarse one may turn a 1 ms pause into several.
QCoro::Task<> sleepPrecisely(std::chrono::milliseconds duration);

} // namespace ks

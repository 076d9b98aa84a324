#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>

namespace testing_support {

// The simulator answers on this thread's event loop, so waits must keep the loop running.
template <typename Predicate>
bool waitUntil(Predicate done, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace testing_support

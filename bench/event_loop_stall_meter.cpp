/*
 * Measures the event loop's worst delay: a precise 1 ms timer ticks, and each tick keeps the
 * largest gap since the previous one, less the expected millisecond. start resets the figures and
 * the clock, stop takes a last reading before halting the timer.
 */
#include "event_loop_stall_meter.h"

#include <algorithm>

namespace {
constexpr int kTickMs = 1;
constexpr qint64 kTickNs = kTickMs * 1'000'000;
} // namespace

EventLoopStallMeter::EventLoopStallMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kTickMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

void EventLoopStallMeter::start() {
    longestNs_ = 0;
    clock_.start();
    // Zeroed along with the clock's start, so the first tick measures from start().
    lastNs_ = 0;
    timer_.start();
}

void EventLoopStallMeter::stop() {
    tick();
    timer_.stop();
}

void EventLoopStallMeter::tick() {
    const qint64 now = clock_.nsecsElapsed();
    // E.g. ticks 9.5 ms apart give 8.5 ms; a gap shorter than a millisecond gives a negative value
    // that max ignores.
    longestNs_ = std::max(longestNs_, now - lastNs_ - kTickNs);
    lastNs_ = now;
}

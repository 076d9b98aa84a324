#pragma once

#include <QElapsedTimer>
#include <QTimer>

// The longest time the event loop went without running a 1 ms timer, less that millisecond:
// how long the loop was blocked at worst while the meter ran.
class EventLoopStallMeter {
public:
    EventLoopStallMeter();

    void start();
    void stop();
    double longestMs() const { return double(longestNs_) / 1e6; }

private:
    void tick();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastNs_ = 0;
    qint64 longestNs_ = 0;
};

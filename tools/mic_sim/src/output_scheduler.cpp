/*
 * Queues output chunks with due times and writes them to the SimLink from a single-shot precise
 * QTimer. send() starts a chunk at the latest of three times: now, the previous chunk's due time
 * plus gap, and the time the inbound line is free. It then adds the chunk's own line time. arm()
 * starts the timer for the front chunk, and flush() writes what is due and calls arm() again.
 */
#include "tools/mic_sim/src/output_scheduler.h"

#include <algorithm>

namespace micsim {

namespace {

constexpr int kBitsPerByte = 10;
// Timers fire to the millisecond; on a paced line the last stretch before a due time is waited
// out exactly.
constexpr auto kSpinWindow = std::chrono::milliseconds(2);

} // namespace

OutputScheduler::OutputScheduler(SimLink &link) : link_(link) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { flush(); });
}

void OutputScheduler::setLineRate(std::optional<int> baud) { baud_ = baud; }

OutputScheduler::Clock::duration OutputScheduler::lineTime(qsizetype bytes) const {
    if (!baud_) {
        return Clock::duration::zero();
    }
    // At 230400 baud a 10-byte chunk takes 10*10/230400 s, about 434 µs. With no rate set, every
    // chunk takes zero time.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(bytes) * kBitsPerByte / *baud_));
}

OutputScheduler::Clock::duration OutputScheduler::spinWindow() const {
    return baud_ ? Clock::duration(kSpinWindow) : Clock::duration::zero();
}

void OutputScheduler::noteReceived(qsizetype count) {
    // Received bytes queue behind earlier ones. If the line is busy until T, 23 more bytes at
    // 230400 baud keep it busy until about T+1 ms.
    inboundFreeAt_ = std::max(inboundFreeAt_, Clock::now()) + lineTime(count);
}

void OutputScheduler::send(const QByteArray &bytes, std::chrono::microseconds gap) {
    const Clock::time_point start = std::max({Clock::now(), lastDue_ + gap, inboundFreeAt_});
    lastDue_ = start + lineTime(bytes.size());
    pending_.push_back(Pending{bytes, lastDue_});
    arm();
}

void OutputScheduler::clear() {
    pending_.clear();
    timer_.stop();
}

void OutputScheduler::arm() {
    if (pending_.empty() || timer_.isActive()) {
        return;
    }
    // The timer wakes early by the spin window, and flush waits out the rest. A negative wait
    // starts the timer at 0.
    const auto wait = pending_.front().due - Clock::now() - spinWindow();
    timer_.start(std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()));
}

void OutputScheduler::flush() {
    while (!pending_.empty() && pending_.front().due - Clock::now() <= spinWindow()) {
        // Busy-waits up to the exact due time. This blocks the event loop for at most the spin
        // window.
        while (Clock::now() < pending_.front().due) {
        }
        const QByteArray bytes = pending_.front().bytes;
        pending_.pop_front();
        link_.write(bytes);
        if (!pending_.empty() && pending_.front().due > Clock::now()) {
            // The next chunk must arrive apart from this one.
            break;
        }
    }
    arm();
}

} // namespace micsim

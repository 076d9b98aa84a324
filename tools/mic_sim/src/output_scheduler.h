#pragma once

#include "tools/mic_sim/src/sim_link.h"

#include <QByteArray>
#include <QTimer>

#include <chrono>
#include <deque>
#include <optional>

namespace micsim {

// Sends the microphone's output as separate chunks at set times, and can hold both directions
// to the pace of a serial line (10 bits a byte), so that a reply leaves no sooner than the
// request could have arrived and its own bytes could have gone out.
class OutputScheduler {
public:
    using Clock = std::chrono::steady_clock;

    explicit OutputScheduler(SimLink &link);

    // None: bytes go as fast as the socket takes them.
    void setLineRate(std::optional<int> baud);
    std::optional<int> lineRate() const { return baud_; }

    // Counts received bytes against the inbound line.
    void noteReceived(qsizetype count);
    // One chunk, sent gap after the previous one (or now), then paced by the line.
    void send(const QByteArray &bytes, std::chrono::microseconds gap = std::chrono::microseconds(0));
    // Drops what has not gone out yet.
    void clear();
    bool idle() const { return pending_.empty(); }

private:
    struct Pending {
        QByteArray bytes;
        Clock::time_point due;
    };

    Clock::duration lineTime(qsizetype bytes) const;
    Clock::duration spinWindow() const;
    void flush();
    void arm();

    SimLink &link_;
    std::optional<int> baud_;
    Clock::time_point inboundFreeAt_{};
    Clock::time_point lastDue_{};
    std::deque<Pending> pending_;
    QTimer timer_;
};

} // namespace micsim

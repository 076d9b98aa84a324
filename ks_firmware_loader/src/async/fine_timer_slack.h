#pragma once

namespace ks {

// While one of these lives on a thread, the kernel wakes that thread's timers within 1 µs of
// their time instead of its default 50 µs, which would stretch every 1 ms pause between frames by
// up to 5 %. Scopes nest; the thread's own slack comes back when the outermost one ends. A thread
// started meanwhile inherits the fine slack, as the kernel passes it on.
class FineTimerSlack {
public:
    static constexpr unsigned long kSlackNanoseconds = 1000;

    FineTimerSlack();
    ~FineTimerSlack();

    FineTimerSlack(const FineTimerSlack &) = delete;
    FineTimerSlack &operator=(const FineTimerSlack &) = delete;

    // The calling thread's timer slack as the kernel reports it.
    static unsigned long currentSlackNanoseconds();
};

} // namespace ks

/*
 * Lowers the calling thread's timer slack through prctl while any FineTimerSlack lives on it,
 * counting nested scopes per thread.
 */
#include "ks_firmware_loader/src/async/fine_timer_slack.h"

#include <sys/prctl.h>

namespace ks {

namespace {

struct ThreadSlack {
    int scopes = 0;
    unsigned long previous = 0;
};

thread_local ThreadSlack threadSlack;

void setSlack(unsigned long nanoseconds) { ::prctl(PR_SET_TIMERSLACK, nanoseconds, 0, 0, 0); }

} // namespace

FineTimerSlack::FineTimerSlack() {
    // Only the outermost scope saves the old slack, so a nested scope never saves the fine value
    // and restores it later.
    if (threadSlack.scopes++ == 0) {
        threadSlack.previous = currentSlackNanoseconds();
        setSlack(kSlackNanoseconds);
    }
}

FineTimerSlack::~FineTimerSlack() {
    // The last scope to end restores the slack saved by the first.
    if (--threadSlack.scopes == 0) {
        setSlack(threadSlack.previous);
    }
}

unsigned long FineTimerSlack::currentSlackNanoseconds() {
    return static_cast<unsigned long>(::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0));
}

} // namespace ks

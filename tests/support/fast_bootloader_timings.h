#pragma once

#include "ks_firmware_loader/src/bootloader/mcfwu.h"

#include <chrono>

namespace testing_support {

// Bootloader commands with short time-outs and almost no wait between attempts.
inline ks::McfwuTimings fastBootloaderTimings() {
    using namespace std::chrono_literals;
    ks::McfwuTimings timings;
    timings.retry = ks::RetryOptions{1, 1ms, 0.25, 2ms};
    timings.resetRunTimeout = 100ms;
    timings.reserveTimeout = 100ms;
    timings.eraseTimeout = 100ms;
    timings.programTimeout = 100ms;
    timings.crcTimeout = 100ms;
    return timings;
}

// The program's own limits on every bootloader answer, so that on a loaded machine a late answer is
// still an answer and adds no retry. Short are only the pauses between attempts and the wait after
// RESET_RUN, which every update runs out: the device restarts without answering.
inline ks::McfwuTimings ownBootloaderTimings() {
    ks::McfwuTimings timings;
    timings.retry = fastBootloaderTimings().retry;
    timings.resetRunTimeout = fastBootloaderTimings().resetRunTimeout;
    return timings;
}

} // namespace testing_support

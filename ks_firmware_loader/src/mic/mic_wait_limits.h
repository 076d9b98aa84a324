#pragma once

#include <QtGlobal>

namespace ks {

// What every wait on a microphone's output shares, so that a microphone or port that keeps
// printing can neither hold a wait open nor fill memory.
struct MicWaitLimits {
    // Every reply of the microphone comes well within ten of its inactivity limits.
    static constexpr int kOverallLimitFactor = 10;
    // The received bytes kept for a wait's report; older ones are dropped.
    static constexpr qsizetype kKeptBytes = 16 * 1024;
};

} // namespace ks

#pragma once

#include <QtGlobal>

#include <chrono>

namespace micsim {

// How the simulated microphone behaves on its console; all off by default but the random
// chunking and trace lines, which a real microphone shows too.
struct ConsoleKnobs {
    // Receives everything and answers nothing, as a sleeping microphone.
    bool silent = false;
    // Sends each received command line back before its reply.
    bool echo = false;
    // Each reply goes out as one chunk, with no trace lines: per-chunk rules become deterministic.
    bool wholeReplyChunks = false;
    // Time before a reply starts.
    std::chrono::milliseconds replyDelay{0};
    // While a reply is delayed, a trace line every this often (zero: none).
    std::chrono::milliseconds traceEvery{0};
    // Time from the acknowledgement of "mcu reset" to the boot output.
    std::chrono::milliseconds resetDuration{30};
};

} // namespace micsim

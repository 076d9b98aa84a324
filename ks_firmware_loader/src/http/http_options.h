#pragma once

#include "ks_firmware_loader/src/async/cancellation.h"

#include <chrono>

namespace ks {

struct HttpTimeouts {
    static constexpr std::chrono::milliseconds kConnect{3000};
    static constexpr std::chrono::milliseconds kShortExchange{10000};

    // From the start until TCP is connected.
    std::chrono::milliseconds connect = kConnect;
    // From the connection on: writing the request and reading the whole answer. Not restarted
    // by arriving data, so a device that trickles its answer is still cut off.
    std::chrono::milliseconds exchange = kShortExchange;
};

// The settings of one web request; name them before the call.
struct HttpRequestOptions {
    HttpTimeouts timeouts;
    // Cancelling aborts the exchange at once; it then fails with CancelledException.
    CancelToken cancel;
};

} // namespace ks

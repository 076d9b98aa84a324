#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"

#include <functional>
#include <stop_token>

namespace ks {

// One token for every wait: sleeps, stream waits, retries, the port pool and web requests.
using CancelToken = std::stop_token;
using CancelSource = std::stop_source;

// A wait that ended because its token was cancelled. Callers tell it apart by type.
class CancelledException : public Exception {
public:
    CancelledException();
};

void throwIfCancelled(const CancelToken &token);

// Calls onCancel (on the thread that cancels, which is the event loop's) when the token is
// cancelled while the watch lives; at once when it already is.
class CancelWatch {
public:
    CancelWatch(const CancelToken &token, std::function<void()> onCancel)
        : callback_(token, std::move(onCancel)) {}

    CancelWatch(const CancelWatch &) = delete;
    CancelWatch &operator=(const CancelWatch &) = delete;

private:
    std::stop_callback<std::function<void()>> callback_;
};

} // namespace ks

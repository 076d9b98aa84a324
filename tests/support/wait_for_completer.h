#pragma once

#include "run_until_done.h"

#include "ks_firmware_loader/src/async/completer.h"

namespace testing_support {

// Runs the event loop until the completer is settled.
inline void waitFor(ks::Completer<> completer) {
    runUntilDone([](ks::Completer<> done) -> QCoro::Task<> { co_await done; }(std::move(completer)));
}

} // namespace testing_support

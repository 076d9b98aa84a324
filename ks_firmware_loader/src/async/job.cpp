#include "ks_firmware_loader/src/async/job.h"

namespace ks {

QCoro::Task<> JobCanceller::cancel() const {
    const std::shared_ptr<State> state = state_.lock();
    if (!state || !state->started) {
        co_return;
    }
    state->cancel.request_stop();
    try {
        co_await state->ended;
    } catch (...) {
        // The body's own failure belongs to whoever awaits the job, not to the cancel.
    }
}

} // namespace ks

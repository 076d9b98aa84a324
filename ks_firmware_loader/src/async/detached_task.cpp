#include "ks_firmware_loader/src/async/detached_task.h"

#include "ks_firmware_loader/src/async/error_text.h"

namespace ks {

namespace {

QCoro::Task<> guarded(QCoro::Task<> task, FailureHandler onFailure) {
    try {
        co_await std::move(task);
    } catch (...) {
        onFailure(errorText(std::current_exception()));
    }
}

} // namespace

void runDetached(QCoro::Task<> task, FailureHandler onFailure) {
    // The returned task may be dropped: a running coroutine outlives its task object.
    guarded(std::move(task), std::move(onFailure));
}

} // namespace ks

#include "ks_firmware_loader/src/async/detached_task.h"

#include "ks_firmware_loader/src/async/error_text.h"

#include <atomic>

namespace ks {

namespace {

std::atomic<int> running{0};

// Counts one detached task from its start to the end of its coroutine.
class RunningMark {
public:
    RunningMark() { ++running; }
    ~RunningMark() { --running; }
    RunningMark(const RunningMark &) = delete;
    RunningMark &operator=(const RunningMark &) = delete;
};

QCoro::Task<> guarded(QCoro::Task<> task, FailureHandler onFailure) {
    const RunningMark mark;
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

int runningDetachedTasks() { return running.load(); }

} // namespace ks

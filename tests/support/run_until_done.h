#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>
#include <optional>
#include <type_traits>

namespace testing_support {

// Longer than any wait of a test, far shorter than CTest's limit.
inline constexpr std::chrono::seconds kTaskDeadline{30};

// Thrown when a task is still running at its deadline: the test fails at once with a message
// instead of hanging until CTest gives up.
struct TaskDeadlineMissed : std::runtime_error {
    TaskDeadlineMissed() : std::runtime_error("the awaited task did not end before its deadline") {}
};

// Runs the event loop until the task ends and passes its failure on. QCoro::waitFor would
// instead spin forever when the task fails.
template <typename T>
T runUntilDone(QCoro::Task<T> task, std::chrono::milliseconds deadline = kTaskDeadline) {
    using Result = std::conditional_t<std::is_void_v<T>, bool, T>;
    // Shared with the awaiting coroutine, which may outlive this call when the deadline passes.
    struct Outcome {
        bool finished = false;
        std::exception_ptr failure;
        std::optional<Result> result;
        QEventLoop *loop = nullptr;
    };
    auto outcome = std::make_shared<Outcome>();
    auto run = [](QCoro::Task<T> awaited, std::shared_ptr<Outcome> out) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await awaited;
                out->result = true;
            } else {
                out->result = co_await awaited;
            }
        } catch (...) {
            out->failure = std::current_exception();
        }
        out->finished = true;
        if (out->loop) {
            out->loop->quit();
        }
    };
    auto running = run(std::move(task), outcome);
    if (!outcome->finished) {
        QEventLoop loop;
        outcome->loop = &loop;
        QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
        loop.exec();
        outcome->loop = nullptr;
    }
    if (!outcome->finished) {
        ADD_FAILURE() << "an awaited task did not end within " << deadline.count() << " ms";
        throw TaskDeadlineMissed();
    }
    if (outcome->failure) {
        std::rethrow_exception(outcome->failure);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->result);
    }
}

} // namespace testing_support

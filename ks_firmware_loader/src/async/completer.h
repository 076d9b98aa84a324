#pragma once

#include "ks_firmware_loader/src/async/ready_queue.h"
#include "ks_firmware_loader/src/async/thread_affinity.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace ks {

// A one-shot result that coroutines can await and a callback can settle. Every awaiting
// coroutine resumes from the event loop (through its ready queue), never inside the callback
// that settled it, so a socket handler or a stream dispatch is never re-entered by the code
// that waited.
template <typename T = void>
class Completer {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        std::optional<Value> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
        bool completed = false;
        ThreadAffinity affinity;

        void settle() {
            affinity.check();
            completed = true;
            for (const auto handle : std::exchange(waiters, {})) {
                ReadyQueue::post([handle] { handle.resume(); });
            }
        }
    };

public:
    template <typename U = T>
    requires(!std::is_void_v<U>) void complete(U value) {
        if (!state_->completed) {
            state_->value = std::move(value);
            state_->settle();
        }
    }

    template <typename U = T>
    requires std::is_void_v<U>
    void complete() {
        if (!state_->completed) {
            state_->value = std::monostate{};
            state_->settle();
        }
    }

    void completeError(std::exception_ptr error) {
        if (!state_->completed) {
            state_->error = std::move(error);
            state_->settle();
        }
    }

    bool isCompleted() const { return state_->completed; }

    auto operator co_await() const {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->completed; }
            void await_suspend(std::coroutine_handle<> handle) {
                state->affinity.check();
                state->waiters.push_back(handle);
            }
            T await_resume() {
                if (state->error) {
                    std::rethrow_exception(state->error);
                }
                if constexpr (!std::is_void_v<T>) {
                    return *state->value;
                }
            }
        };
        return Awaiter{state_};
    }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace ks

#pragma once

#include "ks_tidewell_app/src/utils/providers/async_value.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <type_traits>
#include <variant>

namespace tidewell {

// A holder whose value is an AsyncValue. Made through a provider (so owned by a shared_ptr).
template <typename T = std::monostate>
class AsyncNotifier : public StateNotifier<AsyncValue<T>>, public std::enable_shared_from_this<AsyncNotifier<T>> {
public:
    explicit AsyncNotifier(AsyncValue<T> initial = AsyncValue<T>::idle())
        : StateNotifier<AsyncValue<T>>(std::move(initial)) {}

protected:
    // Sets loading, calls work() (a callable giving QCoro::Task<T>, or QCoro::Task<> without
    // payload) and sets its outcome: data, idle for no payload, or error. Never fails. The
    // notifier stays alive until the work ends, so releasing its holder never stops it halfway.
    // Name the callable first, then co_await guard(work) (the g++ 12 fault).
    template <typename Work>
    QCoro::Task<> guard(Work work) {
        const auto keepAlive = this->shared_from_this();
        this->setState(this->state().toLoading());
        AsyncValue<T> result = co_await outcome(std::move(work));
        this->setState(std::move(result));
    }

private:
    template <typename Work>
    static QCoro::Task<AsyncValue<T>> outcome(Work work) {
        try {
            auto task = work();
            if constexpr (std::is_same_v<T, std::monostate>) {
                co_await std::move(task);
                co_return AsyncValue<T>::idle();
            } else {
                co_return AsyncValue<T>::data(co_await std::move(task));
            }
        } catch (...) {
            co_return AsyncValue<T>::error(std::current_exception());
        }
    }
};

} // namespace tidewell

#pragma once

#include "ks_firmware_loader/src/async/cancellation.h"
#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/async/sleep.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <type_traits>

namespace ks {

struct RetryOptions {
    int maxAttempts = 8;
    std::chrono::milliseconds delayFactor{200};
    double randomizationFactor = 0.25;
    std::chrono::milliseconds maxDelay{30'000};
};

using RetryPredicate = std::function<bool(const Exception &)>;
using RetryCallback = std::function<void(const Exception &)>;
// Uniform in [0, 1).
using RandomSource = std::function<double()>;

bool retryAnyException(const Exception &);
double systemRandom();

// The wait after the n-th failed attempt (n from 1), for the uniform draw r.
std::chrono::milliseconds retryDelay(const RetryOptions &options, int failedAttempts, double r);

struct RetryPolicy {
    explicit RetryPolicy(RetryOptions options, RetryPredicate retryIf = retryAnyException, RetryCallback onRetry = {},
                         RandomSource random = systemRandom)
        : options(options), retryIf(std::move(retryIf)), onRetry(std::move(onRetry)), random(std::move(random)) {}

    RetryOptions options;
    RetryPredicate retryIf;
    // Called before each wait, with the failure that is being retried.
    RetryCallback onRetry;
    RandomSource random;
    // Cancelling it ends the retry at once, in an attempt or in a wait, with CancelledException.
    CancelToken token;
};

// Runs attempt until it succeeds or the policy gives up; the last failure then passes on.
// Only ks::Exception failures that retryIf accepts are retried; anything else, programming
// errors and cancellation above all, passes at once. The policy is copied into the retry's
// frame: name the attempt and the policy before the call.
template <typename Attempt>
auto retry(Attempt attempt, RetryPolicy policy) -> std::invoke_result_t<Attempt> {
    using Result = typename std::invoke_result_t<Attempt>::value_type;
    for (int failed = 0;; ++failed) {
        throwIfCancelled(policy.token);
        try {
            if constexpr (std::is_void_v<Result>) {
                co_await attempt();
                co_return;
            } else {
                co_return co_await attempt();
            }
        } catch (const CancelledException &) {
            throw;
        } catch (const Exception &failure) {
            if (failed + 1 >= policy.options.maxAttempts || !policy.retryIf(failure)) {
                throw;
            }
            if (policy.onRetry) {
                policy.onRetry(failure);
            }
        }
        co_await sleepFor(retryDelay(policy.options, failed + 1, policy.random()), policy.token);
    }
}

} // namespace ks

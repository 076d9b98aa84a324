/*
 * Tests retryDelay and retry. After n failures the delay is factor times 2 to the n, multiplied by
 * 1 plus randomization times (2r minus 1), and capped at maxDelay. retry calls the task factory
 * again after each failure the policy's predicate accepts, calling onRetry and waiting a freshly
 * drawn delay, until a call succeeds or the attempt limit is reached. Rejected exceptions,
 * ArgumentError, StateError and exceptions from outside ks pass through at once.
 */
#include "ks_firmware_loader/src/async/retry.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "run_until_done.h"

using namespace std::chrono_literals;

using testing_support::runUntilDone;

namespace {

ks::RetryOptions options(int attempts, std::chrono::milliseconds factor, double randomization,
                         std::chrono::milliseconds maxDelay) {
    return ks::RetryOptions{attempts, factor, randomization, maxDelay};
}

struct DelayCase {
    int failedAttempts;
    double r;
    std::chrono::milliseconds expected;
};

TEST(RetryDelay, DoublesFromTwiceTheFactorWithJitterAndCap) {
    const auto bootloader = options(40, 20ms, 0.25, 2s);
    // With a 20 ms factor, one failure at r = 0.5 gives 20 × 2 = 40 ms, and r = 0 scales that by
    // 0.75 to 30 ms. Seven failures would give 2560 ms and are capped at 2 s.
    const DelayCase cases[] = {
        {1, 0.5, 40ms},    {2, 0.5, 80ms}, {3, 0.5, 160ms},     {6, 0.5, 1280ms}, {7, 0.5, 2000ms},
        {40, 0.5, 2000ms}, {1, 0.0, 30ms}, {1, 0.999999, 50ms}, {3, 0.0, 120ms},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ks::retryDelay(bootloader, c.failedAttempts, c.r), c.expected)
            << "after " << c.failedAttempts << " failures, r=" << c.r;
    }
    // The exponent stops at 31, so a long run neither overflows nor goes negative.
    EXPECT_EQ(ks::retryDelay(options(100, 200ms, 0.25, 30s), 90, 0.0), 30s);
    // At r = 0.5 the jitter factor is 1, so one failure gives exactly 200 ms × 2 = 400 ms.
    EXPECT_EQ(ks::retryDelay(options(10, 200ms, 0.25, 30s), 1, 0.5), 400ms);
}

// Counts every call and calls fail during the first `failures` calls; the exception thrown inside
// the coroutine reaches whoever awaits the task.
QCoro::Task<int> failTimes(int &calls, int failures, std::function<void()> fail) {
    ++calls;
    if (calls <= failures) {
        fail();
    }
    co_return calls;
}

TEST(Retry, RetriesAcceptedExceptionsUntilSuccessAndWaitsTheDrawnDelays) {
    int calls = 0;
    std::vector<QString> retried;
    int draws = 0;
    ks::RetryPolicy policy(options(5, 10ms, 0.5, 1s));
    policy.onRetry = [&](const ks::Exception &failure) { retried.push_back(failure.message()); };
    policy.random = [&] {
        ++draws;
        return 0.0;
    };
    QElapsedTimer clock;
    clock.start();
    const int result = runUntilDone(ks::retry(
        [&] { return failTimes(calls, 2, [] { throw ks::TimeoutException(QStringLiteral("late")); }); }, policy));

    EXPECT_EQ(result, 3);
    EXPECT_EQ(retried, (std::vector<QString>{QStringLiteral("late"), QStringLiteral("late")}));
    // A delay is drawn only between attempts, so two failures mean two draws.
    EXPECT_EQ(draws, 2);
    // r = 0 with randomisation 0.5 halves the waits: 10 then 20 ms.
    EXPECT_GE(clock.elapsed(), 28);
}

TEST(Retry, GivesUpAfterTheLastAttemptWithTheLastFailure) {
    int calls = 0;
    ks::RetryPolicy policy(options(3, 1ms, 0.0, 1s));
    try {
        runUntilDone(ks::retry(
            [&] { return failTimes(calls, 99, [&] { throw ks::Exception(QStringLiteral("failure %1").arg(calls)); }); },
            policy));
        FAIL() << "no failure";
    } catch (const ks::Exception &failure) {
        // The failure that leaves retry is the last attempt's, numbered 3, not the first one.
        EXPECT_EQ(failure.message(), QStringLiteral("failure 3"));
    }
    // The attempt limit counts calls, not retries: a limit of 3 allows three calls in all.
    EXPECT_EQ(calls, 3);
}

TEST(Retry, PassesRejectedAndProgrammingErrorsAtOnce) {
    struct Case {
        const char *name;
        std::function<void()> fail;
        ks::RetryPredicate retryIf;
    };
    // The first predicate accepts only timeouts, so a LoaderException is refused. The other cases
    // accept any ks exception, yet programming errors and foreign exceptions still pass through.
    const Case cases[] = {
        {"predicate refuses", [] { throw ks::LoaderException(QStringLiteral("no"), QHostAddress()); },
         [](const ks::Exception &failure) { return dynamic_cast<const ks::TimeoutException *>(&failure); }},
        {"argument error", [] { throw ks::ArgumentError(QStringLiteral("bug")); }, ks::retryAnyException},
        {"state error", [] { throw ks::StateError(QStringLiteral("bug")); }, ks::retryAnyException},
        {"foreign exception", [] { throw std::runtime_error("bug"); }, ks::retryAnyException},
    };
    for (const auto &c : cases) {
        int calls = 0;
        ks::RetryPolicy policy(options(5, 1ms, 0.0, 1s), c.retryIf);
        EXPECT_ANY_THROW(runUntilDone(ks::retry([&] { return failTimes(calls, 99, c.fail); }, policy))) << c.name;
        // One call each, so nothing was retried.
        EXPECT_EQ(calls, 1) << c.name;
    }
}

QCoro::Task<> failOnce(int &calls) {
    if (++calls == 1) {
        throw ks::Exception(QStringLiteral("once"));
    }
    co_return;
}

TEST(Retry, WorksForTasksWithoutResult) {
    int calls = 0;
    // A limit of two attempts covers one failure, and a task without a result is retried the same
    // way.
    runUntilDone(ks::retry([&] { return failOnce(calls); }, ks::RetryPolicy(options(2, 1ms, 0.0, 1s))));
    EXPECT_EQ(calls, 2);
}

} // namespace

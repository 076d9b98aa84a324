/*
 * Checks that each cancellable wait of the async core, a plain or precise sleep, a stream wait and
 * the delay inside retry, ends with CancelledException when its source is stopped. A token already
 * stopped fails a retry or a sleep before any attempt or waiting begins. Retry passes a
 * cancellation from an attempt straight through without trying again, and a sleep whose token is
 * never stopped lasts its full time.
 */
#include "ks_firmware_loader/src/async/cancellation.h"
#include "ks_firmware_loader/src/async/retry.h"
#include "ks_firmware_loader/src/async/sleep.h"
#include "ks_firmware_loader/src/async/stream_wait.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include "run_until_done.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;

namespace {

// Cancels the source from the event loop, once the wait under way has given it control.
void cancelFromTheLoop(ks::CancelSource &source) {
    // The source is captured by reference, so it must outlive the timer; each caller runs the loop
    // to the end while its source is still in scope.
    QTimer::singleShot(0, [&source] { source.request_stop(); });
}

struct WaitCase {
    const char *name;
    std::function<QCoro::Task<>(ks::CancelToken)> wait;
};

// Every wait of the core gives up when its token is cancelled, with the one kind that callers
// can tell apart from a time-out or a failure. Each would wait an hour: only the cancel ends it.
TEST(Cancellation, EveryWaitEndsWithCancelledExceptionWhenItsTokenIsCancelled) {
    ks::BroadcastStream<int> silent;
    const WaitCase cases[] = {
        {"sleep", [](ks::CancelToken token) { return ks::sleepFor(1h, std::move(token)); }},
        {"precise sleep",
         [](ks::CancelToken token) { return ks::sleepFor(1h, std::move(token), Qt::PreciseTimer); }},
        {"stream wait",
         [&silent](ks::CancelToken token) -> QCoro::Task<> {
             co_await ks::nextEvent(silent, 1h, QStringLiteral("never"), std::move(token));
         }},
        {"retry delay",
         [](ks::CancelToken token) -> QCoro::Task<> {
             // The attempt always throws, so retry is left in its delay before another try, and
             // only the cancel ends that wait.
             ks::RetryPolicy policy(ks::RetryOptions{5, 1h, 0.0, 1h});
             policy.token = std::move(token);
             const auto attempt = []() -> QCoro::Task<> {
                 throw ks::Exception(QStringLiteral("again"));
                 co_return;
             };
             co_await ks::retry(attempt, std::move(policy));
         }},
    };
    for (const auto &c : cases) {
        ks::CancelSource source;
        QCoro::Task<> waiting = c.wait(source.get_token());
        // The wait has suspended, so the cancel tests how it responds while waiting, not a check
        // made only at its start.
        ASSERT_FALSE(waiting.isReady()) << c.name;
        cancelFromTheLoop(source);
        EXPECT_THROW(runUntilDone(std::move(waiting)), ks::CancelledException) << c.name;
    }
}

TEST(Cancellation, AnAlreadyCancelledTokenFailsBeforeAnythingStarts) {
    ks::CancelSource source;
    source.request_stop();
    int attempts = 0;
    ks::RetryPolicy policy(ks::RetryOptions{3, 1ms, 0.0, 1ms});
    policy.token = source.get_token();
    const auto attempt = [&attempts]() -> QCoro::Task<> {
        ++attempts;
        co_return;
    };
    EXPECT_THROW(runUntilDone(ks::retry(attempt, policy)), ks::CancelledException);
    // Even a zero-length sleep checks its token before waiting.
    EXPECT_THROW(runUntilDone(ks::sleepFor(0ms, source.get_token())), ks::CancelledException);
    EXPECT_EQ(attempts, 0);
}

TEST(Cancellation, ACancelledAttemptIsNeverRetried) {
    int attempts = 0;
    ks::RetryPolicy policy(ks::RetryOptions{5, 1ms, 0.0, 1ms});
    const auto attempt = [&attempts]() -> QCoro::Task<> {
        ++attempts;
        throw ks::CancelledException();
        co_return;
    };
    EXPECT_THROW(runUntilDone(ks::retry(attempt, policy)), ks::CancelledException);
    // One attempt only: a cancellation is not a failure that retry tries again.
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(ks::CancelledException().toString(), QStringLiteral("Exception: Cancelled"));
}

TEST(Cancellation, AnUncancelledSleepWaitsItsTime) {
    ks::CancelSource source;
    QElapsedTimer clock;
    clock.start();
    runUntilDone(ks::sleepFor(30ms, source.get_token(), Qt::PreciseTimer));
    // 29 rather than 30 allows for millisecond rounding of the elapsed clock.
    EXPECT_GE(clock.elapsed(), 29);
}

} // namespace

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

// Cancels the source after the given time, from the event loop.
void cancelAfter(ks::CancelSource &source, std::chrono::milliseconds delay) {
    QTimer::singleShot(delay, [&source] { source.request_stop(); });
}

struct WaitCase {
    const char *name;
    std::function<QCoro::Task<>(ks::CancelToken)> wait;
};

// Every wait of the core gives up at once when its token is cancelled, with the one kind that
// callers can tell apart from a time-out or a failure.
TEST(Cancellation, EveryWaitEndsAtOnceWithCancelledException) {
    ks::BroadcastStream<int> silent;
    const WaitCase cases[] = {
        {"sleep", [](ks::CancelToken token) { return ks::sleepFor(10s, std::move(token)); }},
        {"precise sleep",
         [](ks::CancelToken token) { return ks::sleepFor(10s, std::move(token), Qt::PreciseTimer); }},
        {"stream wait",
         [&silent](ks::CancelToken token) -> QCoro::Task<> {
             co_await ks::nextEvent(silent, 10s, QStringLiteral("never"), std::move(token));
         }},
        {"retry delay",
         [](ks::CancelToken token) -> QCoro::Task<> {
             ks::RetryPolicy policy(ks::RetryOptions{5, 5s, 0.0, 10s});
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
        cancelAfter(source, 20ms);
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(runUntilDone(c.wait(source.get_token()), 2s), ks::CancelledException) << c.name;
        EXPECT_LT(clock.elapsed(), 1000) << c.name;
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
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(ks::CancelledException().toString(), QStringLiteral("Exception: Cancelled"));
}

TEST(Cancellation, AnUncancelledSleepWaitsItsTime) {
    ks::CancelSource source;
    QElapsedTimer clock;
    clock.start();
    runUntilDone(ks::sleepFor(30ms, source.get_token(), Qt::PreciseTimer));
    EXPECT_GE(clock.elapsed(), 29);
}

} // namespace

/*
 * Tests how a completer hands its settlement to awaiting coroutines, and how runDetached tracks
 * background tasks. Completing does not resume waiters inside the call. Resumptions are queued and
 * run from the Qt event loop. Those ready together run from one posted event in the order they
 * were settled, and one made ready while that batch runs waits for the next batch. Only the first
 * settlement counts. runDetached passes a failed task's error text to its handler and counts a
 * task as running until its coroutine has ended.
 */
#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/detached_task.h"
#include "ks_firmware_loader/src/async/sleep.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include "run_until_done.h"
#include "wait_until.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;

namespace {

// The completer is taken by value, and the test's copy and this one share one settlement; the
// awaited value is appended when the coroutine resumes.
QCoro::Task<> awaitInto(ks::Completer<int> completer, std::vector<int> &seen) {
    seen.push_back(co_await completer);
}

TEST(Completer, WaitersResumeFromTheEventLoopNotInsideComplete) {
    ks::Completer<int> completer;
    std::vector<int> seen;
    auto first = awaitInto(completer, seen);
    auto second = awaitInto(completer, seen);
    completer.complete(7);
    // Nothing has run yet, because complete only queued the two resumptions.
    EXPECT_TRUE(seen.empty());
    // Delivering posted events runs both waiters, and each sees 7.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(seen, (std::vector<int>{7, 7}));
}

TEST(Completer, ResumptionsReadyTogetherRunFromOneEventInTheOrderTheyWereSettled) {
    ks::Completer<int> first;
    ks::Completer<int> second;
    ks::Completer<int> third;
    std::vector<int> seen;
    auto waitingFirst = awaitInto(first, seen);
    auto waitingSecond = awaitInto(second, seen);
    auto waitingThird = awaitInto(third, seen);
    second.complete(2);
    first.complete(1);
    // An event posted between two settlements runs after the whole batch of ready resumptions.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&seen] { seen.push_back(0); }, Qt::QueuedConnection);
    third.complete(3);
    ASSERT_TRUE(testing_support::waitUntil([&] { return seen.size() == 4; }));
    // The order 2, 1 follows the complete calls, not the order of awaiting. Value 3 joins the same
    // batch although it was completed after the lambda was queued, so the lambda's 0 comes last.
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 3, 0}));
}

TEST(Completer, AResumptionMadeReadyByARunningOneWaitsForTheNextBatch) {
    ks::Completer<int> first;
    ks::Completer<int> second;
    std::vector<int> seen;
    auto chained = [](ks::Completer<int> awaited, ks::Completer<int> next, std::vector<int> &into) -> QCoro::Task<> {
        into.push_back(co_await awaited);
        // This completion happens while the first batch runs, so the second waiter resumes only
        // after the queued lambda, giving 1, 0, 2.
        next.complete(into.back() + 1);
    }(first, second, seen);
    auto waitingSecond = awaitInto(second, seen);
    first.complete(1);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&seen] { seen.push_back(0); }, Qt::QueuedConnection);
    ASSERT_TRUE(testing_support::waitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 2}));
}

TEST(Completer, TheFirstSettlementWinsAndALateAwaitSeesIt) {
    ks::Completer<int> completer;
    completer.complete(1);
    completer.complete(2);
    completer.completeError(std::make_exception_ptr(ks::Exception(QStringLiteral("late"))));
    // The later complete and completeError calls are ignored, so awaiting yields the first value,
    // 1.
    EXPECT_EQ(runUntilDone([](ks::Completer<int> c) -> QCoro::Task<int> { co_return co_await c; }(completer)), 1);

    ks::Completer<> failed;
    failed.completeError(std::make_exception_ptr(ks::TimeoutException(QStringLiteral("gone"))));
    failed.complete();
    // Here the error came first, so the later complete is ignored and awaiting rethrows the
    // TimeoutException.
    EXPECT_THROW(runUntilDone([](ks::Completer<> c) -> QCoro::Task<> { co_await c; }(failed)), ks::TimeoutException);
}

TEST(RunDetached, AFailureReachesTheHandlerAsItsTextAndSuccessCallsNothing) {
    QStringList failures;
    const ks::FailureHandler record = [&failures](const QString &text) { failures.append(text); };
    ks::runDetached(
        []() -> QCoro::Task<> {
            co_await ks::sleepFor(1ms, ks::CancelToken());
            throw ks::TimeoutException(QStringLiteral("slow"));
        }(),
        record);
    ks::runDetached([]() -> QCoro::Task<> { co_return; }(), record);
    ks::runDetached([]() -> QCoro::Task<> { throw ks::ArgumentError(QStringLiteral("bad")); co_return; }(), record);
    EXPECT_TRUE(testing_support::waitUntil([] { return ks::runningDetachedTasks() == 0; }));
    // Failures can arrive in any order, hence the sort before comparing; the task that succeeds
    // adds nothing.
    failures.sort();
    // Each entry is the exception's text form; ArgumentError prints as "Invalid argument(s): "
    // followed by its message.
    EXPECT_EQ(failures, (QStringList{QStringLiteral("Invalid argument(s): bad"), QStringLiteral("TimeoutException: slow")}));
}

// Background work that waits for something that never comes stays visible.
TEST(RunDetached, ATaskCountsAsRunningUntilItsCoroutineHasEnded) {
    const int before = ks::runningDetachedTasks();
    ks::Completer<> release;
    ks::runDetached([](ks::Completer<> released) -> QCoro::Task<> { co_await released; }(release),
                    [](const QString &) {});
    ks::runDetached(
        []() -> QCoro::Task<> {
            throw ks::ArgumentError(QStringLiteral("bad"));
            co_return;
        }(),
        [](const QString &) {});
    // The task that throws before any suspension has already ended, so only the one waiting on the
    // completer counts.
    EXPECT_EQ(ks::runningDetachedTasks(), before + 1);
    runUntilDone(ks::sleepFor(1ms, ks::CancelToken()));
    // Sleeping lets the event loop run, yet the task still waiting on the completer keeps
    // counting.
    EXPECT_EQ(ks::runningDetachedTasks(), before + 1);
    release.complete();
    // Releasing the completer lets that coroutine finish, which brings the count back to where it
    // started.
    EXPECT_TRUE(testing_support::waitUntil([&] { return ks::runningDetachedTasks() == before; }));
}

} // namespace

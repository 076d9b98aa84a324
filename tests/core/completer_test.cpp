#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/detached_task.h"
#include "ks_firmware_loader/src/async/sleep.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "run_until_done.h"
#include "wait_until.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;

namespace {

QCoro::Task<> awaitInto(ks::Completer<int> completer, std::vector<int> &seen) {
    seen.push_back(co_await completer);
}

TEST(Completer, WaitersResumeFromTheEventLoopNotInsideComplete) {
    ks::Completer<int> completer;
    std::vector<int> seen;
    auto first = awaitInto(completer, seen);
    auto second = awaitInto(completer, seen);
    completer.complete(7);
    EXPECT_TRUE(seen.empty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(seen, (std::vector<int>{7, 7}));
}

TEST(Completer, TheFirstSettlementWinsAndALateAwaitSeesIt) {
    ks::Completer<int> completer;
    completer.complete(1);
    completer.complete(2);
    completer.completeError(std::make_exception_ptr(ks::Exception(QStringLiteral("late"))));
    EXPECT_EQ(runUntilDone([](ks::Completer<int> c) -> QCoro::Task<int> { co_return co_await c; }(completer)), 1);

    ks::Completer<> failed;
    failed.completeError(std::make_exception_ptr(ks::TimeoutException(QStringLiteral("gone"))));
    failed.complete();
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
    failures.sort();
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
    EXPECT_EQ(ks::runningDetachedTasks(), before + 1);
    runUntilDone(ks::sleepFor(1ms, ks::CancelToken()));
    EXPECT_EQ(ks::runningDetachedTasks(), before + 1);
    release.complete();
    EXPECT_TRUE(testing_support::waitUntil([&] { return ks::runningDetachedTasks() == before; }));
}

} // namespace

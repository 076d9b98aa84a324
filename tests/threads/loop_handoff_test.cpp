/*
 * Tests LoopHandoff's poster from worker threads. Values posted in order arrive in order on the
 * loop thread, and an exception pointer posted across fails a completer with that error. Posts
 * queued before the handoff is destroyed never run after it is gone. Each test drives the loop
 * with runUntilDone, which returns or rethrows once the awaited task ends.
 */
#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/loop_handoff.h"
#include "ks_firmware_loader/src/async/sleep.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "run_until_done.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;

namespace {

TEST(LoopHandoff, AWorkerHandsValuesBackInOrderOnTheLoopThread) {
    const ks::LoopHandoff handoff;
    std::vector<int> received;
    std::vector<bool> onLoopThread;
    ks::Completer<> last;
    // Each of the 1000 closures runs later on the loop, so received fills only while runUntilDone
    // spins it.
    std::thread worker([poster = handoff.poster(), &received, &onLoopThread, last]() mutable {
        for (int i = 0; i < 1000; ++i) {
            poster.post([i, &received, &onLoopThread, last]() mutable {
                received.push_back(i);
                onLoopThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
                // The wait ends on post 999, so all 1000 posts have run by then when they run in
                // order.
                if (i == 999) {
                    last.complete();
                }
            });
        }
    });
    runUntilDone([](ks::Completer<> done) -> QCoro::Task<> { co_await done; }(last));
    worker.join();
    ASSERT_EQ(received.size(), 1000u);
    EXPECT_TRUE(std::is_sorted(received.begin(), received.end()));
    EXPECT_EQ(std::count(onLoopThread.begin(), onLoopThread.end(), false), 0);
}

TEST(LoopHandoff, AnErrorCrossesAsAnExceptionPointer) {
    const ks::LoopHandoff handoff;
    ks::Completer<int> result;
    std::thread worker([poster = handoff.poster(), result] {
        const auto failure = std::make_exception_ptr(ks::Exception(QStringLiteral("Was the serial device unpluged?")));
        poster.post([result, failure]() mutable { result.completeError(failure); });
    });
    // Joining first means the error is already posted before the loop runs and is held until it
    // does.
    worker.join();
    try {
        // Awaiting a completer that holds an error throws that error, and runUntilDone rethrows it
        // here.
        runUntilDone([](ks::Completer<int> r) -> QCoro::Task<int> { co_return co_await r; }(result));
        FAIL() << "the error was lost";
    } catch (const ks::Exception &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Was the serial device unpluged?"));
    }
}

TEST(LoopHandoff, PostsThatArriveAfterTheOwnerDiedAreDropped) {
    auto handoff = std::make_unique<ks::LoopHandoff>();
    auto calls = std::make_shared<int>(0);
    std::thread worker([poster = handoff->poster(), calls] {
        for (int i = 0; i < 100; ++i) {
            poster.post([calls] { ++*calls; });
        }
    });
    worker.join();
    // All 100 posts are queued before the handoff dies. The 10 ms sleep runs the loop, giving them
    // a chance to arrive, so a count of zero shows they were dropped.
    handoff.reset();
    runUntilDone(ks::sleepFor(10ms, ks::CancelToken()));
    EXPECT_EQ(*calls, 0);
}

} // namespace

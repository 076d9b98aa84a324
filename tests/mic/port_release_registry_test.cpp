/*
 * Tests PortReleaseRegistry: releasing(port) hands out a promise, and until it is fulfilled,
 * awaiting released(port) stays pending. markWhenReleased sets a flag once that await resumes, so
 * the tests can see when release happens.
 */
#include "ks_firmware_loader/src/mic/port_release_registry.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

#include "run_until_done.h"
#include "wait_until.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;
using testing_support::waitUntil;

namespace {

QCoro::Task<> markWhenReleased(QString port, bool &released) {
    co_await ks::PortReleaseRegistry::instance().released(port);
    released = true;
}

// A zero-delay timer fires while the await is pending, so the event loop keeps running. Fulfilling
// the promise on another thread then resumes the coroutine.
TEST(PortReleaseRegistryTest, AReopenAwaitsTheWorkersReleaseWhileTheLoopRunsOn) {
    std::promise<void> release = ks::PortReleaseRegistry::instance().releasing(QStringLiteral("ttyRELEASE0"));
    bool released = false;
    auto waiting = markWhenReleased(QStringLiteral("ttyRELEASE0"), released);
    bool loopRan = false;
    QTimer::singleShot(0, [&loopRan] { loopRan = true; });
    ASSERT_TRUE(waitUntil([&loopRan] { return loopRan; }));
    EXPECT_FALSE(released);
    // The read worker lets go of the port on its own thread.
    std::thread worker([release = std::move(release)]() mutable { release.set_value(); });
    worker.join();
    EXPECT_TRUE(waitUntil([&released] { return released; }));
    runUntilDone(std::move(waiting));
}

// With no promise handed out for the port, the coroutine finishes inside the call itself: the flag
// is already set before any event loop runs.
TEST(PortReleaseRegistryTest, APortWithNoCloseUnderWayIsFreeAtOnce) {
    bool released = false;
    auto waiting = markWhenReleased(QStringLiteral("ttyRELEASE1"), released);
    EXPECT_TRUE(released);
    runUntilDone(std::move(waiting));
}

} // namespace

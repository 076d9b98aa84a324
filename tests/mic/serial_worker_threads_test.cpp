#include "ks_firmware_loader/src/mic/serial_worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// A worker still waiting when its owner ends is told to stop and joined, not left running into
// the process's teardown.
TEST(SerialWorkerThreadsTest, EndingStopsAndJoinsTheWorkersStillWaiting) {
    auto stop = std::make_shared<std::atomic_bool>(false);
    std::atomic_bool started = false;
    std::atomic_bool left = false;
    {
        ks::SerialWorkerThreads threads;
        threads.start(stop, [&] {
            started = true;
            while (!stop->load()) {
                std::this_thread::yield();
            }
            left = true;
        });
        while (!started.load()) {
            std::this_thread::yield();
        }
    }
    EXPECT_TRUE(stop->load());
    EXPECT_TRUE(left.load());
}

} // namespace

/*
 * Tests the FineTimerSlack scope guard, which sets the calling thread's timer slack to
 * kSlackNanoseconds while an instance lives. Nested instances keep the fine value until the
 * outermost one ends, and that restores the earlier value. Another thread running at the same time
 * keeps its own slack.
 */
#include "ks_firmware_loader/src/async/fine_timer_slack.h"

#include <gtest/gtest.h>

#include <latch>
#include <optional>
#include <thread>

namespace {

using ks::FineTimerSlack;

TEST(FineTimerSlackTest, NestedScopesKeepTheSlackFineUntilTheOutermostEnds) {
    const unsigned long own = FineTimerSlack::currentSlackNanoseconds();
    // The thread must start with a different slack, or the checks below could not tell the scope's
    // effect from the starting value.
    ASSERT_NE(own, FineTimerSlack::kSlackNanoseconds);
    {
        std::optional<FineTimerSlack> outer(std::in_place);
        EXPECT_EQ(FineTimerSlack::currentSlackNanoseconds(), FineTimerSlack::kSlackNanoseconds);
        {
            const FineTimerSlack inner;
            EXPECT_EQ(FineTimerSlack::currentSlackNanoseconds(), FineTimerSlack::kSlackNanoseconds);
        }
        EXPECT_EQ(FineTimerSlack::currentSlackNanoseconds(), FineTimerSlack::kSlackNanoseconds);
        // Ending the outer scope restores the slack that was read before any scope began.
        outer.reset();
        EXPECT_EQ(FineTimerSlack::currentSlackNanoseconds(), own);
    }
}

TEST(FineTimerSlackTest, AThreadRunningBesideTheScopeKeepsItsOwnSlack) {
    const unsigned long own = FineTimerSlack::currentSlackNanoseconds();
    std::latch held(1);
    unsigned long otherThreads = 0;
    std::thread other([&] {
        // The latch holds the other thread back until the scope is active, so its read happens
        // while the fine slack is set here.
        held.wait();
        otherThreads = FineTimerSlack::currentSlackNanoseconds();
    });
    {
        const FineTimerSlack scope;
        held.count_down();
        other.join();
    }
    EXPECT_EQ(otherThreads, own);
}

} // namespace

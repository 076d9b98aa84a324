/*
 * Tests an action controller read from a provider container: each run or report moves its
 * AsyncValue<> state through loading to idle or error, and a listener set up in the fixture's
 * constructor records the kind of every notified state in order. A Gate made by each test decides
 * when and how the awaited work ends, so the state can be checked while the run is still waiting.
 * Lines logged to the presentation logger are captured and compared one by one. The last test
 * drops the only subscription mid-run to check that the run still finishes and logs, and that the
 * next read gets a fresh controller.
 */
#include "tests/screen_bridge/test_controller.h"

#include "log_capture.h"
#include "run_until_done.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using screen_bridge_test::Gate;
using screen_bridge_test::TestController;
using screen_bridge_test::testControllerProvider;
using Kind = tidewell::AsyncValue<>::Kind;

class ActionControllerTest : public ::testing::Test {
protected:
    ActionControllerTest() {
        // Listening keeps the controller held by the container for the whole test, so every
        // controller() call returns the same instance until the subscription is dropped.
        watching_ = container_.listen(testControllerProvider, [this] { seen_.push_back(controller()->state().kind()); });
    }

    // The capture lowered the shared logger's level; the other tests of this binary expect its own.
    ~ActionControllerTest() override { presentation_.logger().setLevel(std::nullopt); }

    std::shared_ptr<TestController> controller() { return container_.read(testControllerProvider); }

    testing_support::LogCapture presentation_{QStringLiteral("presentation")};
    tidewell::ProviderContainer container_;
    std::vector<Kind> seen_;
    ks::Subscription watching_;
};

TEST_F(ActionControllerTest, ARunThatSucceedsGoesFromLoadingToIdleAndLogsNothing) {
    const auto gate = std::make_shared<Gate>();
    auto running = controller()->run(gate);
    // The state is already loading before the gate is passed, so run sets loading before it awaits
    // the work.
    EXPECT_TRUE(controller()->state().isLoading());
    gate->pass();
    testing_support::runUntilDone(std::move(running));
    EXPECT_EQ(seen_, (std::vector<Kind>{Kind::loading, Kind::idle}));
    EXPECT_TRUE(presentation_.lines.isEmpty());
}

TEST_F(ActionControllerTest, ARunThatFailsEndsInTheErrorAndLogsItsWarning) {
    const auto gate = std::make_shared<Gate>();
    auto running = controller()->run(gate);
    gate->fail();
    testing_support::runUntilDone(std::move(running));
    EXPECT_EQ(seen_, (std::vector<Kind>{Kind::loading, Kind::error}));
    EXPECT_EQ(controller()->state().errorText(), QStringLiteral("Exception: boom"));
    EXPECT_EQ(presentation_.lines, QStringList{QStringLiteral("WARNING testController: run: Exception: boom")});
}

TEST_F(ActionControllerTest, AReportedRunLogsItsClosingLineAlsoOnFailure) {
    // Both outcomes run on the same controller; the lines are cleared each round so each round
    // sees only its own two lines, the closing one even when the work failed.
    for (const bool fails : {false, true}) {
        presentation_.lines.clear();
        const auto gate = std::make_shared<Gate>();
        auto running = controller()->report(gate);
        EXPECT_EQ(presentation_.lines, QStringList{QStringLiteral("INFO Report started")});
        fails ? gate->fail() : gate->pass();
        testing_support::runUntilDone(std::move(running));
        EXPECT_EQ(presentation_.lines,
                  (QStringList{QStringLiteral("INFO Report started"), QStringLiteral("INFO Report ended")}))
            << fails;
        EXPECT_EQ(controller()->state().hasError(), fails);
    }
}

TEST_F(ActionControllerTest, AnActionInTheErrorStateGoesToLoadingAsUsual) {
    const auto failing = std::make_shared<Gate>();
    auto first = controller()->run(failing);
    failing->fail();
    testing_support::runUntilDone(std::move(first));
    ASSERT_TRUE(controller()->state().hasError());

    const auto next = std::make_shared<Gate>();
    auto second = controller()->run(next);
    EXPECT_TRUE(controller()->state().isLoading());
    next->pass();
    testing_support::runUntilDone(std::move(second));
    EXPECT_TRUE(controller()->state().isIdle());
}

TEST_F(ActionControllerTest, OverlappingRunsLeaveTheStateOfTheRunThatEndsLast) {
    const auto earlier = std::make_shared<Gate>();
    const auto later = std::make_shared<Gate>();
    auto first = controller()->run(earlier);
    // Each run start notifies loading even though the state already is loading, hence the two
    // loading entries in seen_.
    auto second = controller()->run(later);
    later->fail();
    testing_support::runUntilDone(std::move(second));
    EXPECT_TRUE(controller()->state().hasError());
    // The earlier run ends last and overwrites the later run's error with idle.
    earlier->pass();
    testing_support::runUntilDone(std::move(first));
    EXPECT_TRUE(controller()->state().isIdle());
    EXPECT_EQ(seen_, (std::vector<Kind>{Kind::loading, Kind::loading, Kind::error, Kind::idle}));
}

TEST_F(ActionControllerTest, AControllerReleasedDuringARunFinishesItUnseenAndTheNextReadIsIdle) {
    const auto gate = std::make_shared<Gate>();
    auto controllerOfTheRun = controller();
    const std::weak_ptr<TestController> released = controllerOfTheRun;
    auto running = controllerOfTheRun->run(gate);
    // Dropping both the local pointer and the fixture's subscription leaves nothing watching, so
    // the container lets go; only the running task still keeps the controller alive until it ends.
    controllerOfTheRun.reset();
    watching_ = {};
    EXPECT_FALSE(container_.holds(testControllerProvider));
    EXPECT_FALSE(released.expired());

    gate->fail();
    testing_support::runUntilDone(std::move(running));
    EXPECT_TRUE(released.expired());
    EXPECT_TRUE(controller()->state().isIdle());
    // Its failure is still logged: the run ended, nobody saw its state.
    EXPECT_EQ(presentation_.lines, QStringList{QStringLiteral("WARNING testController: run: Exception: boom")});
}

} // namespace

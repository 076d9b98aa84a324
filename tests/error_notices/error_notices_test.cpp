/*
 * Tests the error-notice path without a real window. A ProviderContainer hands out a cached app
 * key repo, a show-error service and a controller, and the fixture's SnackBarHost becomes the
 * message area once openWindow installs it on the repo's key. The host shows one snack bar at a
 * time and queues the rest, and the Qt event loop moves to the next one when each display time
 * ends. The service fails with ks::StateError while no host is installed. The controller turns
 * that same failure into a logged warning and an error state, and its returned task finishes even
 * after the caller drops the controller.
 */
#include "ks_tidewell_app/src/features/error_notices/application/show_error_service.h"
#include "ks_tidewell_app/src/features/error_notices/data/app_key_repo.h"
#include "ks_tidewell_app/src/features/error_notices/presentation/show_error_controller.h"
#include "ks_tidewell_app/src/features/error_notices/presentation/snack_bar_host.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include "log_capture.h"
#include "run_until_done.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using tidewell::AppKeyRepo;
using tidewell::ShowErrorService;
using tidewell::SnackBar;
using tidewell::SnackBarHost;

// Runs the event loop in slices of at most 5 ms until the condition holds or the timeout passes.
// It returns the condition's value one last time, so a condition that becomes true on the last
// slice still counts.
template <typename Condition>
bool processEventsUntil(Condition condition, std::chrono::milliseconds timeout = 5s) {
    const QDeadlineTimer deadline(timeout);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return condition();
}

class ErrorNoticesTest : public ::testing::Test {
protected:
    // Without this call the key has no message area, and the service's show fails with StateError.
    void openWindow() { container_.read(tidewell::appKeyRepoProvider)->key()->install(&messageArea_); }

    tidewell::ProviderContainer container_;
    SnackBarHost messageArea_;
};

// The container caches the repo, so two reads give the same pointer and the same non-null key.
TEST_F(ErrorNoticesTest, ReadingTheKeyRepoTwiceGivesTheSameKey) {
    const auto first = container_.read(tidewell::appKeyRepoProvider);
    const auto second = container_.read(tidewell::appKeyRepoProvider);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->key(), second->key());
    EXPECT_NE(first->key(), nullptr);
}

// Each bar lasts 30 ms. The second must wait behind the first, so right after both calls the first
// is visible and one bar is queued.
TEST_F(ErrorNoticesTest, SnackBarsShowOneAfterTheOtherEachForItsTime) {
    // Started before the first shows, so no delay on a busy machine counts as its time.
    const QDeadlineTimer notBefore(30ms);
    messageArea_.show(SnackBar{QStringLiteral("first"), QStringLiteral("red"), 30ms});
    messageArea_.show(SnackBar{QStringLiteral("second"), QStringLiteral("red"), 30ms});
    EXPECT_TRUE(messageArea_.showing());
    EXPECT_EQ(messageArea_.message(), QStringLiteral("first"));
    EXPECT_EQ(messageArea_.waitingCount(), 1u);

    ASSERT_TRUE(processEventsUntil([this] { return messageArea_.message() == QStringLiteral("second"); }));
    // Passing here shows the first bar stayed at least its 30 ms before the second replaced it.
    EXPECT_TRUE(notBefore.hasExpired());
    EXPECT_EQ(messageArea_.waitingCount(), 0u);
    // Once the second bar's time ends with nothing queued, the host hides and clears its message.
    ASSERT_TRUE(processEventsUntil([this] { return !messageArea_.showing(); }));
    EXPECT_EQ(messageArea_.message(), QString());
}

// runUntilDone returns with the message already set and no extra event processing. The five
// seconds are checked through the constant rather than by waiting.
TEST_F(ErrorNoticesTest, ServiceHandsARedSnackBarOfFiveSecondsToTheWindowAndCompletesAtOnce) {
    openWindow();
    const auto service = container_.read(tidewell::showErrorServiceProvider);
    testing_support::runUntilDone(service->show(QStringLiteral("Device connection lost...")));
    EXPECT_EQ(messageArea_.message(), QStringLiteral("Device connection lost..."));
    EXPECT_EQ(messageArea_.background(), QStringLiteral("#F44336"));
    EXPECT_EQ(ShowErrorService::kDisplayTime, 5000ms);
}

// openWindow is not called here, so no message area exists and the failure reaches the caller as
// ks::StateError.
TEST_F(ErrorNoticesTest, ServiceFailsWhileNoWindowIsOpen) {
    const auto service = container_.read(tidewell::showErrorServiceProvider);
    EXPECT_THROW(testing_support::runUntilDone(service->show(QStringLiteral("lost"))), ks::StateError);
}

// The same missing-window failure as above, but the controller does not rethrow. It records the
// error in its state and logs exactly one WARNING line under the presentation category.
TEST_F(ErrorNoticesTest, ControllerLogsATextItCannotShowAndNeverFails) {
    testing_support::LogCapture presentation(QStringLiteral("presentation"));
    const auto controller = container_.read(tidewell::showErrorControllerProvider);
    testing_support::runUntilDone(controller->show(QStringLiteral("Device not available. Rescan to show available devices")));
    EXPECT_TRUE(controller->state().hasError());
    EXPECT_EQ(presentation.lines,
              QStringList{QStringLiteral("WARNING showErrorController: show: Bad state: No window to show the message in")});
}

// The controller is released before its task runs. The message still appears and nothing is
// logged.
TEST_F(ErrorNoticesTest, ControllerShowsTheTextEvenWhenItsCallerDropsItAtOnce) {
    openWindow();
    testing_support::LogCapture presentation(QStringLiteral("presentation"));
    auto controller = container_.read(tidewell::showErrorControllerProvider);
    const std::weak_ptr<tidewell::ShowErrorController> watched = controller;
    auto showing = controller->show(QStringLiteral("Device connection lost. Was the serial device unplugged?"));
    controller.reset();
    testing_support::runUntilDone(std::move(showing));
    EXPECT_EQ(messageArea_.message(), QStringLiteral("Device connection lost. Was the serial device unplugged?"));
    EXPECT_TRUE(presentation.lines.isEmpty());
    // After the run no shared owner of the controller is left, including the finished task.
    EXPECT_TRUE(watched.expired());
}

} // namespace

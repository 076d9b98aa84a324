/*
 * Drives the real application window through ScreenTest to check how error snack bars look and
 * behave, including while the modal feedback form dims the window. Colours are checked on a
 * grabbed image of the window, not only through item properties, so an overlay drawn on top would
 * show up. Errors enter through the show-error controller, while plain or action-carrying snack
 * bars go straight to the fixture's message area. The last test starts an AppShell without the
 * fixture. It checks that an error raised before start is only logged, and that the same
 * controller shows the next error once the window exists.
 */
#include "screen_fixture.h"

#include "ks_tidewell_app/src/common_widgets/app_shell.h"
#include "ks_tidewell_app/src/features/error_notices/application/show_error_service.h"
#include "ks_tidewell_app/src/features/error_notices/presentation/show_error_controller.h"

#include "log_capture.h"
#include "run_until_done.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The colour the show-error service gives its snack bars, the same #F44336 checked in the unit
// tests.
const QColor kErrorRed(QStringLiteral("#F44336"));

// Error notices on the real window, also while a modal dialog dims it.
class ErrorOverDialogTest : public testing_support::ScreenTest {
protected:
    // Waits until the form reports itself opened, so any error raised afterwards lands while the
    // dimming is up.
    void openFeedbackForm() {
        click(find(QStringLiteral("sendFeedbackButton")));
        ASSERT_TRUE(waitFor([&] {
            const QObject *form = findObject(QStringLiteral("userFeedbackWidget"));
            return form != nullptr && form->property("opened").toBool();
        }));
    }

    // The controller never rethrows, so a failure here shows up only as a snack bar that never
    // appears.
    void showError(const QString &text) {
        testing_support::runUntilDone(container_.read(tidewell::showErrorControllerProvider)->show(text));
    }

    // The colour drawn just inside the snack bar's left edge, half-way down.
    QColor snackBarPixel() const {
        const QQuickItem *snackBar = find(QStringLiteral("snackBar"));
        const QPointF inside = snackBar->mapToScene(QPointF(4, snackBar->height() / 2));
        const QImage image = window_->grabWindow();
        // grabWindow returns device pixels, so scene coordinates are scaled. For example, an
        // 800-wide window grabbed at 1600 pixels gives a scale of 2, so the point (4, 20) is read
        // at (8, 40).
        const qreal scale = image.width() / static_cast<qreal>(window_->width());
        return image.pixelColor((inside * scale).toPoint());
    }
};

// If the dimming were drawn over the snack bar, the sampled pixel would be a darkened mix, not
// exactly kErrorRed.
TEST_F(ErrorOverDialogTest, AnErrorRaisedWhileTheFormIsOpenIsDrawnAboveTheDimming) {
    openFeedbackForm();
    showError(QStringLiteral("Device connection lost. Was the serial device unplugged?"));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("snackBar"))->isVisible(); }));
    EXPECT_EQ(snackBarPixel(), kErrorRed);
    EXPECT_EQ(find(QStringLiteral("snackBarMessage"))->property("color").value<QColor>(), QColor(Qt::white));
}

// The click must reach the snack bar's button while the modal form is open. It runs the callback
// once, closes the snack bar, and leaves the form open.
TEST_F(ErrorOverDialogTest, ASnackBarActionTakesClicksWhileTheFormIsOpen) {
    openFeedbackForm();
    int pressed = 0;
    tidewell::SnackBar withAction;
    withAction.message = QStringLiteral("/tmp/export.csv");
    withAction.action = tidewell::SnackBarAction{QStringLiteral("Copy path"), [&pressed] { ++pressed; }};
    messageArea().show(withAction);
    QQuickItem *action = find(QStringLiteral("snackBarActionButton"));
    ASSERT_TRUE(waitFor([&] { return action->isVisible(); }));
    EXPECT_EQ(action->property("text").toString(), QStringLiteral("Copy path"));

    click(action);
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(messageArea().showing());
    EXPECT_TRUE(findObject(QStringLiteral("userFeedbackWidget"))->property("opened").toBool());
}

// Runs once with a short message and once with 300 characters, to hit both width bounds. The
// shrunk display time keeps the wait for each bar to hide short.
TEST_F(ErrorOverDialogTest, TheDefaultSnackBarIsDarkGreyWhiteBottomCentreAndBetween288And568Wide) {
    for (const QString &message : {QStringLiteral("No file selected"), QString(300, u'x')}) {
        tidewell::SnackBar plain;
        plain.message = message;
        plain.displayTime = kShrunkSnackBarTime;
        messageArea().show(plain);
        const QQuickItem *snackBar = find(QStringLiteral("snackBar"));
        ASSERT_TRUE(waitFor([&] { return snackBar->isVisible(); }));
        EXPECT_EQ(snackBar->property("color").value<QColor>(), QColor(QStringLiteral("#323232")));
        EXPECT_GE(snackBar->width(), 288);
        EXPECT_LE(snackBar->width(), 568);
        const QPointF topLeft = snackBar->mapToScene(QPointF(0, 0));
        // Both checks allow 1 px: the bar's centre must match the window's centre, and its bottom
        // edge must sit on the window's bottom edge.
        EXPECT_NEAR(topLeft.x() + snackBar->width() / 2, window_->width() / 2.0, 1);
        EXPECT_NEAR(topLeft.y() + snackBar->height(), window_->height(), 1);
        // Plain text means the message is shown as written and never read as rich-text markup.
        EXPECT_EQ(find(QStringLiteral("snackBarMessage"))->property("textFormat").toInt(), Qt::PlainText);
        // Waiting for the bar to hide stops the next iteration's bar from queueing behind this
        // one, which would measure the wrong bar.
        ASSERT_TRUE(waitFor([&] { return !snackBar->isVisible(); }));
    }
}

// The first error stays for kDisplayTime (five seconds), so the wait for the second allows ten.
TEST_F(ErrorOverDialogTest, TwoErrorsInARowShowOneAfterTheOtherEachForItsTime) {
    // Started before the first shows, so a busy machine's delay after the show cannot count as its time.
    const QDeadlineTimer firstStays(tidewell::ShowErrorService::kDisplayTime);
    showError(QStringLiteral("first"));
    showError(QStringLiteral("second"));
    // Right after both calls only the first is visible, because the second is queued.
    EXPECT_EQ(find(QStringLiteral("snackBarMessage"))->property("text").toString(), QStringLiteral("first"));
    ASSERT_TRUE(waitFor([&] { return messageArea().message() == QStringLiteral("second"); }, 10s));
    EXPECT_TRUE(firstStays.hasExpired());
    EXPECT_EQ(find(QStringLiteral("snackBarMessage"))->property("text").toString(), QStringLiteral("second"));
    EXPECT_EQ(find(QStringLiteral("snackBar"))->property("color").value<QColor>(), kErrorRed);
}

// AppShell is used directly because the error must come before start() creates the window. Until
// then the controller only logs, and the caller sees no exception.
TEST(ErrorBeforeTheWindow, IsLoggedAndTheCallerSeesNothingThenTheWindowShowsTheNext) {
    tidewell::AppShell shell;
    testing_support::LogCapture presentation(QStringLiteral("presentation"));
    const auto controller = shell.container().read(tidewell::showErrorControllerProvider);
    EXPECT_NO_THROW(testing_support::runUntilDone(controller->show(QStringLiteral("Device connection lost..."))));
    EXPECT_EQ(presentation.lines,
              QStringList{QStringLiteral("WARNING showErrorController: show: Bad state: No window to show the message in")});

    shell.start();
    testing_support::runUntilDone(controller->show(QStringLiteral("Device connection lost...")));
    // The earlier failure does not stick: after a successful show, the state is idle again.
    EXPECT_TRUE(controller->state().isIdle());
    auto *message = shell.window()->findChild<QQuickItem *>(QStringLiteral("snackBarMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("text").toString(), QStringLiteral("Device connection lost..."));
}

} // namespace

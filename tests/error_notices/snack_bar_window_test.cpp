/*
 * Loads the real QML main window through loadMainWindow with the Material style. It checks that
 * the key repo's message area is tied to the window's snackBar items. Errors shown through the
 * controller, or bars queued on that message area, are read back from the QML item properties.
 * Deleting the window must clear the key's message area.
 */
#include "ks_tidewell_app/src/common_widgets/main_window_loader.h"
#include "ks_tidewell_app/src/features/error_notices/data/app_key_repo.h"
#include "ks_tidewell_app/src/features/error_notices/presentation/show_error_controller.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "run_until_done.h"

#include <QColor>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class SnackBarWindowTest : public ::testing::Test {
protected:
    // The Quick style has to be set before any engine loads controls, so it is set once for the
    // whole suite.
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void SetUp() override {
        window_ = tidewell::loadMainWindow(engine_, container_);
        ASSERT_NE(window_, nullptr);
        // Waiting for exposure makes visibility and geometry real before any test reads them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    }

    QQuickItem *find(const char *objectName) const {
        return window_->findChild<QQuickItem *>(QString::fromLatin1(objectName));
    }

    // The window load sets this pointer and the window's deletion clears it, so it is only
    // dereferenced while the window exists.
    tidewell::SnackBarHost &messageArea() {
        return *container_.read(tidewell::appKeyRepoProvider)->key()->messageArea();
    }

    // Members are destroyed in reverse order, so the engine and window go before the container.
    tidewell::ProviderContainer container_;
    QQmlApplicationEngine engine_;
    QQuickWindow *window_ = nullptr;
};

TEST_F(SnackBarWindowTest, AnErrorTextAppearsOnTheWindowAsARedSnackBar) {
    EXPECT_FALSE(find("snackBar")->isVisible());
    const auto controller = container_.read(tidewell::showErrorControllerProvider);
    testing_support::runUntilDone(controller->show(QStringLiteral("Device not available. Rescan to show available devices")));

    EXPECT_TRUE(controller->state().isIdle());
    EXPECT_TRUE(find("snackBar")->isVisible());
    EXPECT_EQ(find("snackBarMessage")->property("text").toString(),
              QStringLiteral("Device not available. Rescan to show available devices"));
    EXPECT_EQ(find("snackBar")->property("color").value<QColor>(), QColor(QStringLiteral("#F44336")));
    // The bar's bottom edge must lie within 1 px of the window's bottom.
    EXPECT_NEAR(find("snackBar")->mapToScene(QPointF(0, find("snackBar")->height())).y(), window_->height(), 1);
}

TEST_F(SnackBarWindowTest, QueuedSnackBarsFollowEachOtherOnTheWindow) {
    messageArea().show(tidewell::SnackBar{QStringLiteral("first"), QStringLiteral("red"), 30ms});
    messageArea().show(tidewell::SnackBar{QStringLiteral("second"), QStringLiteral("red"), 30ms});
    EXPECT_EQ(find("snackBarMessage")->property("text").toString(), QStringLiteral("first"));
    // qWaitFor keeps processing events until the 30 ms bar gives way to the next one, or until its
    // own default timeout passes.
    EXPECT_TRUE(QTest::qWaitFor([this] { return find("snackBarMessage")->property("text") == QStringLiteral("second"); }));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !find("snackBar")->isVisible(); }));
}

TEST_F(SnackBarWindowTest, TheKeyLosesTheWindowWhenItCloses) {
    // Closing the window must make the key's message area null.
    delete window_;
    EXPECT_EQ(container_.read(tidewell::appKeyRepoProvider)->key()->messageArea(), nullptr);
}

} // namespace

/*
 * Starts the app shell through CrashReporter::init with a DSN at a closed local port, full trace
 * sampling and no idle timeout, then clicks named buttons in the window. A beforeSend hook records
 * each event the reporter would send, so the test sees transactions even though every send fails.
 * The test checks that clicks on one named item keep one transaction open. A click elsewhere must
 * send that transaction under the first item's name and open a new one, and every click must leave
 * a breadcrumb with its object name.
 */
#include "ks_tidewell_app/src/common_widgets/app_shell.h"
#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"

#include "run_until_done.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Nothing listens there, so every send fails at once.
const QString kClosedPortDsn = QStringLiteral("http://0123456789abcdef0123456789abcdef@127.0.0.1:1/1");

class InteractionWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        tidewell::SentryOptions options;
        options.dsn = kClosedPortDsn;
        options.tracesSampleRate = 1.0;
        // With no idle timeout, a transaction ends only at the next click on another item, never
        // because time passed.
        options.idleTimeout = std::nullopt;
        // Records the event and returns it unchanged, so recording happens before the failing
        // send.
        options.beforeSend = [this](const tidewell::SentryEvent &event) {
            sent_.push_back(event);
            return event;
        };
        const std::function<void()> runner = [this] { shell_.start(); };
        testing_support::runUntilDone(tidewell::CrashReporter::init(options, runner));
        // Clicks need an exposed window, so the test stops here if it never appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell_.window()));
    }

    // Closes the reporter that init opened, so each test starts from a closed one.
    void TearDown() override { tidewell::CrashReporter::close(); }

    void click(const char *objectName) {
        auto *item = shell_.window()->findChild<QQuickItem *>(QString::fromLatin1(objectName));
        // Clicks at the item's centre, mapped from its own coordinates into the window's.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(shell_.window(), Qt::LeftButton, {}, centre.toPoint());
    }

    tidewell::AppShell shell_;
    std::vector<tidewell::SentryEvent> sent_;
};

TEST_F(InteractionWrapperTest, AClickOnANamedPartOpensATransactionThatTheNextClickElsewhereEnds) {
    click("microphonesTabButton");
    const auto span = tidewell::CrashReporter::client()->currentSpan();
    ASSERT_NE(span, nullptr);
    click("microphonesTabButton");
    EXPECT_EQ(tidewell::CrashReporter::client()->currentSpan(), span);
    // A second click on the same item neither ends nor replaces the open transaction.
    EXPECT_TRUE(sent_.empty());

    click("networkDevicesTabButton");
    // The click on another item sends exactly one event, the finished transaction of the first
    // item.
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_.front().transaction, QStringLiteral("microphonesTabButton"));
    EXPECT_NE(tidewell::CrashReporter::client()->currentSpan(), nullptr);

    // A message event carries the breadcrumbs, which is how the test reads back what the clicks
    // recorded.
    tidewell::CrashReporter::client()->captureMessage(QStringLiteral("after clicks"), tidewell::SentryLevel::info);
    QStringList clicks;
    for (const tidewell::SentryBreadcrumb &breadcrumb : sent_.back().breadcrumbs) {
        clicks.append(breadcrumb.message);
    }
    EXPECT_EQ(clicks, (QStringList{QStringLiteral("microphonesTabButton"), QStringLiteral("microphonesTabButton"),
                                   QStringLiteral("networkDevicesTabButton")}));
}

} // namespace

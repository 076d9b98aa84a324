#pragma once

#include "ks_tidewell_app/src/common_widgets/seams/screen_timings.h"
#include "ks_tidewell_app/src/features/error_notices/presentation/snack_bar_host.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "qml_message_guard.h"
#include "screen_seams.h"

#include <QPointF>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace testing_support {

class EnvelopeReceiver;

// The real window, loaded as the program loads it, in a scene of its own: offscreen, a
// temporary documents folder and QSettings location, a fresh ProviderContainer and a store
// opened there. Only the seams are replaced: a queued file picker, a recording launcher, a fixed
// name and version ("Kestrin Tidewell", "1.2.3") and shrunk screen timings. Any QML warning
// fails the test.
//
//   class AboutBarTest : public testing_support::ScreenTest {};
//   TEST_F(AboutBarTest, OpensTheForm) {
//       click(find("sendFeedbackButton"));
//       ASSERT_TRUE(waitFor([&] { return findVisible("userFeedbackWidget") != nullptr; }));
//   }
class ScreenTest : public ::testing::Test {
protected:
    static constexpr std::chrono::milliseconds kShrunkSnackBarTime{300};

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Loads a new window (and so new screen parts) in a new engine, over the same holders.
    void reopenWindow();
    // Points the process-wide crash-report client at the receiver; off again after the test.
    void enableCrashReports(const EnvelopeReceiver &receiver);
    // The same for any DSN (a closed port, say), with the client's send time-out.
    void enableCrashReports(const QString &dsn, std::chrono::milliseconds sendTimeout);

    // The first item of that objectName in the window, dialogs and popups included; with a part,
    // only inside that part (for repeated rows). Null when there is none.
    QQuickItem *find(const QString &objectName, const QObject *part = nullptr) const;
    // Any object of that objectName (dialogs and popups are objects, not items); null for none.
    QObject *findObject(const QString &objectName) const;
    // The same, but only an item that is visible now.
    QQuickItem *findVisible(const QString &objectName, const QObject *part = nullptr) const;

    void click(QQuickItem *item) const;
    void hover(QQuickItem *item) const;
    // The window ignores a move to where the pointer already is, so it leaves first.
    void hoverAnew(QQuickItem *item) const;
    // The tab bar while a run holds it (disabled, half transparent) and when it is free again.
    bool tabBarLocked() const;
    bool tabBarActive() const;
    // Gives the window the keyboard; the key helpers do it themselves.
    void activateWindow() const;
    // Latin-1 text, one key click per character.
    void typeText(const QString &text) const;
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    // Runs the event loop until the condition holds; false at the deadline.
    bool waitFor(const std::function<bool()> &condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // Rows of list views and repeaters belong to the item tree, not to QObject children: these walk
    // the visible items under root (the window's content by default), depth first.
    QList<QQuickItem *> shownItems(const std::function<bool(const QQuickItem *)> &wanted,
                                   QQuickItem *root = nullptr) const;
    QQuickItem *shownItem(const QString &objectName, QQuickItem *root = nullptr) const;

    static QPointF centreOf(const QQuickItem *item);
    // The window's message area, where every snack bar queues.
    tidewell::SnackBarHost &messageArea();
    // Every snack bar's text as it showed: a shrunk one may be gone before a test looks.
    QStringList shownSnackBars_;

    QTemporaryDir home_;
    std::unique_ptr<QmlMessageGuard> guard_;
    tidewell::ProviderContainer container_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QQuickWindow *window_ = nullptr;
    std::shared_ptr<QueuedFilePicker> filePicker_ = std::make_shared<QueuedFilePicker>();
    std::shared_ptr<RecordingUrlLauncher> urlLauncher_ = std::make_shared<RecordingUrlLauncher>();
    std::shared_ptr<FixedAppInfoSource> appInfo_ = std::make_shared<FixedAppInfoSource>(
        FixedAppInfoSource::Answer::info,
        tidewell::AppInfo{QStringLiteral("Kestrin Tidewell"), QStringLiteral("1.2.3")});

private:
    void openWindow();

    bool crashReportsEnabled_ = false;
};

} // namespace testing_support

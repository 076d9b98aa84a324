#include "mic_screen_fixture.h"

#include "ks_tidewell_app/src/features/mic_update/presentation/console_state.h"

#include <QQuickItem>

#include <algorithm>

namespace mic_screens_test {
namespace {

const QSize kSmallScreen(800, 600);

// The microphone tab in the window that a screen of 800 x 600 gives it: smaller than the
// panels' rows, which scroll to bring every control into reach.
class MicSmallScreenTest : public MicScreenTest {
protected:
    void SetUp() override {
        MicScreenTest::SetUp();
        window_->resize(kSmallScreen);
        ASSERT_TRUE(waitFor([this] {
            const QQuickItem *tabBar = findVisible(QStringLiteral("homeTabBar"));
            return window_->size() == kSmallScreen && tabBar != nullptr && tabBar->width() == kSmallScreen.width();
        }));
    }

    static QRectF sceneRect(const QQuickItem *item) {
        return QRectF(item->mapToScene(QPointF(0, 0)), QSizeF(item->width(), item->height()));
    }
    static bool withinView(const QQuickItem *item, const QQuickItem *view) {
        return sceneRect(view).contains(sceneRect(item));
    }
    static void scrollToTheEnd(QQuickItem *flickable) {
        const double contentWidth = flickable->property("contentWidth").toDouble();
        const double contentHeight = flickable->property("contentHeight").toDouble();
        flickable->setProperty("contentX", std::max(0.0, contentWidth - flickable->width()));
        flickable->setProperty("contentY", std::max(0.0, contentHeight - flickable->height()));
    }
};

TEST_F(MicSmallScreenTest, AFoundRowsPortButtonsComeIntoReachBySidewaysScrolling) {
    showMicrophonesTab();
    scanWithButton();
    ASSERT_NE(row(kMicPort), nullptr);
    QQuickItem *table = findVisible(QStringLiteral("micTableScroller"));
    const QQuickItem *locate = findVisible(QStringLiteral("locateButton"), row(kMicPort));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(locate, nullptr);
    EXPECT_FALSE(withinView(locate, table));

    scrollToTheEnd(table);
    ASSERT_TRUE(waitFor([&] { return withinView(locate, table); }));
    click(findVisible(QStringLiteral("ConnectBtn"), row(kMicPort)));
    EXPECT_TRUE(waitFor([this] { return panelShown(); }));
}

TEST_F(MicSmallScreenTest, TheConsoleComesIntoReachByScrollingThePanel) {
    showMicrophonesTab();
    connectByService();
    container_.read(tidewell::consoleStateProvider)->setState(true);
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("consoleSendButton")); }));
    // The panel's row takes the console in when the window next draws.
    waitForFrames(1);
    QQuickItem *panel = findVisible(QStringLiteral("micPanelScroller"));
    QQuickItem *send = findVisible(QStringLiteral("consoleSendButton"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(withinView(send, panel));

    scrollToTheEnd(panel);
    ASSERT_TRUE(waitFor([&] { return withinView(send, panel); }));
    QQuickItem *input = findVisible(QStringLiteral("consoleInput"));
    click(input);
    input->setProperty("text", QStringLiteral("ver"));
    click(send);
    EXPECT_TRUE(waitFor([this] { return microphone.receivedLines().contains(QStringLiteral("ver")); }));
}

} // namespace
} // namespace mic_screens_test

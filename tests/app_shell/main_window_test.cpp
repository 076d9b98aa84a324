/*
 * Loads the main window into a QQmlApplicationEngine with the Material style and checks its title,
 * size, font, colours, tab bar and tab switching. A QmlMessageGuard collects QML messages and
 * engine warnings for each test, and TearDown fails the test if any were recorded. Items are found
 * by object name; tab buttons are reached through the tab bar's itemAt, and the shown tab through
 * the view's item property.
 */
#include "ks_tidewell_app/src/common_widgets/main_window_loader.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"
#include "qml_message_guard.h"

#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Image.Ready in QML.
constexpr int imageReady = 1;

// Returns the first child of that internal class, through which tab buttons draw their icon, or
// null if there is none.
QObject *iconImage(const QQuickItem *button) {
    for (QObject *child : button->findChildren<QObject *>()) {
        if (child->inherits("QQuickIconImage"))
            return child;
    }
    return nullptr;
}

class MainWindowTest : public ::testing::Test {
protected:
    // The style is set once for the suite, before any engine loads QML.
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void SetUp() override {
        guard_ = std::make_unique<QmlMessageGuard>();
        engine_ = std::make_unique<QQmlApplicationEngine>();
        // Engine warnings arrive through the signal only, so each is recorded once.
        engine_->setOutputWarningsToStandardError(false);
        // Engine warnings go into the guard, which is created above so it exists before the engine
        // can warn.
        QObject::connect(engine_.get(), &QQmlApplicationEngine::warnings,
                         [this](const QList<QQmlError> &warnings) { guard_->recordEngineWarnings(warnings); });
        window_ = tidewell::loadMainWindow(*engine_, container_);
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    }

    void TearDown() override {
        // The engine is destroyed first so messages raised while the window is torn down are still
        // recorded and checked.
        engine_.reset();
        EXPECT_TRUE(guard_->messages().isEmpty()) << guard_->messages().join(QLatin1Char('\n')).toStdString();
        guard_.reset();
    }

    QQuickItem *find(const char *objectName) const {
        return window_->findChild<QQuickItem *>(QString::fromLatin1(objectName));
    }

    QQuickItem *tabButton(int index) const {
        QQuickItem *button = nullptr;
        // The button is fetched through the tab bar's itemAt method by invoking it through the
        // meta-object.
        QMetaObject::invokeMethod(find("homeTabBar"), "itemAt", Q_RETURN_ARG(QQuickItem *, button), Q_ARG(int, index));
        return button;
    }

    QString shownTab() const {
        const auto *view = find("homeTabView");
        const auto *content = view->property("item").value<QQuickItem *>();
        // Empty when the view currently has no item.
        return content == nullptr ? QString() : content->objectName();
    }

    void click(QQuickItem *item) const {
        // Clicks the item's centre, mapped into window coordinates, with the left button.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window_, Qt::LeftButton, {}, centre.toPoint());
    }

    std::unique_ptr<QmlMessageGuard> guard_;
    tidewell::ProviderContainer container_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QQuickWindow *window_ = nullptr;
};

TEST_F(MainWindowTest, LoadsWithTheApplicationTitle) {
    EXPECT_EQ(window_->title(), QStringLiteral("Kestrin Tidewell"));
}

// The tests' offscreen screen is a desktop's, with room for the usual window.
TEST_F(MainWindowTest, OpensShownAtItsUsualSizeInsideItsScreen) {
    const QRect area = window_->screen()->availableGeometry();
    // These asserts make sure the offscreen screen has room for 1280 × 800 before the size is
    // checked.
    ASSERT_GE(area.width(), 1280);
    ASSERT_GE(area.height(), 800);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->visibility(), QWindow::Windowed);
    EXPECT_EQ(window_->size(), QSize(1280, 800));
    EXPECT_TRUE(area.contains(window_->geometry())) << ::testing::PrintToString(window_->geometry());
}

TEST_F(MainWindowTest, UsesNotoSans) {
    const QFont font = window_->property("font").value<QFont>();
    EXPECT_EQ(font.family(), QStringLiteral("Noto Sans"));
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Noto Sans"));
}

TEST_F(MainWindowTest, UsesMaterialBlue) {
    const QQmlProperty primary(window_, QStringLiteral("Material.primary"), qmlContext(window_));
    const QQmlProperty accent(window_, QStringLiteral("Material.accent"), qmlContext(window_));
    const QColor materialBlue(QStringLiteral("#2196F3"));
    EXPECT_EQ(primary.read().value<QColor>(), materialBlue);
    EXPECT_EQ(accent.read().value<QColor>(), materialBlue);
}

TEST_F(MainWindowTest, ShowsTwoTabsInOrder) {
    const auto *tabBar = find("homeTabBar");
    ASSERT_NE(tabBar, nullptr);
    ASSERT_EQ(tabBar->property("count").toInt(), 2);
    EXPECT_EQ(tabButton(0)->property("text").toString(), QStringLiteral("Network Devices"));
    EXPECT_EQ(tabButton(1)->property("text").toString(), QStringLiteral("Microphones"));
    EXPECT_EQ(tabButton(0)->objectName(), QStringLiteral("networkDevicesTabButton"));
    EXPECT_EQ(tabButton(1)->objectName(), QStringLiteral("microphonesTabButton"));
}

TEST_F(MainWindowTest, TabLabelsKeepTheirLetterCase) {
    for (int index = 0; index < 2; ++index)
        EXPECT_EQ(tabButton(index)->property("font").value<QFont>().capitalization(), QFont::MixedCase) << index;
}

TEST_F(MainWindowTest, EachTabShowsItsIcon) {
    const QUrl icons[] = {QUrl(QStringLiteral("qrc:/assets/icons/lan.png")),
                          QUrl(QStringLiteral("qrc:/assets/icons/microphone.png"))};
    for (int index = 0; index < 2; ++index) {
        const QObject *image = iconImage(tabButton(index));
        ASSERT_NE(image, nullptr) << index;
        EXPECT_EQ(image->property("source").toUrl(), icons[index]);
        // The status must reach ready, so the image file was loaded, not just its URL set.
        EXPECT_EQ(image->property("status").toInt(), imageReady) << index;
    }
}

TEST_F(MainWindowTest, TabBarIsAtMostOneHundredPixelsHigh) {
    const auto *tabBar = find("homeTabBar");
    EXPECT_GT(tabBar->height(), 0);
    EXPECT_LE(tabBar->height(), 100);
}

TEST_F(MainWindowTest, ShowsTheNetworkDevicesTabAtStart) {
    EXPECT_EQ(find("homeTabBar")->property("currentIndex").toInt(), 0);
    EXPECT_EQ(shownTab(), QStringLiteral("networkDevicesTab"));
}

TEST_F(MainWindowTest, ClickingMicrophonesSwitchesTheTabView) {
    click(find("microphonesTabButton"));
    EXPECT_EQ(find("homeTabBar")->property("currentIndex").toInt(), 1);
    EXPECT_EQ(shownTab(), QStringLiteral("microphonesTab"));
}

TEST_F(MainWindowTest, ReturningToNetworkDevicesBuildsItsTabAgain) {
    // A QPointer turns null once the first tab's content is destroyed on leaving it; coming back
    // must build a new one.
    const QPointer<QQuickItem> firstContent = find("homeTabView")->property("item").value<QQuickItem *>();
    ASSERT_FALSE(firstContent.isNull());
    click(find("microphonesTabButton"));
    EXPECT_TRUE(QTest::qWaitFor([&firstContent] { return firstContent.isNull(); }));
    click(find("networkDevicesTabButton"));
    EXPECT_EQ(shownTab(), QStringLiteral("networkDevicesTab"));
}

} // namespace

/*
 * Checks the bar along the window's bottom that shows the program's name, version and rights
 * notice, and what it shows while the answer is pending or missing. Each test either keeps the
 * fixture's default source or puts a FixedAppInfoSource into the container and reopens the window.
 * It then waits for the bar's items by object name and checks how many times the source was asked.
 */
#include "screen_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::FixedAppInfoSource;

const QString kNotice = QStringLiteral("\u00A9 Kestrin. All rights reserved.");

class AboutBarTest : public testing_support::ScreenTest {
protected:
    // A window whose about bar asks a source that answers as given.
    void reopenAsking(FixedAppInfoSource::Answer answer, tidewell::AppInfo info = {}) {
        appInfo_ = std::make_shared<FixedAppInfoSource>(answer, std::move(info));
        // Sets the holder's value without depending on it; the reopen that follows builds a window
        // whose bar asks this source.
        container_.read(tidewell::appInfoSourceProvider)->setState(appInfo_);
        reopenWindow();
    }

    QString aboutText() const { return find(QStringLiteral("aboutText"))->property("text").toString(); }
};

TEST_F(AboutBarTest, ShowsNameVersionAndTheRightsNoticeAcrossTheBottomUnderBothTabs) {
    ASSERT_TRUE(waitFor([&] { return findVisible(QStringLiteral("aboutText")) != nullptr; }));
    // The text is the name, a space, "v", the version, a comma and a space, then the notice, shown
    // as plain text.
    EXPECT_EQ(aboutText(), QStringLiteral("Kestrin Tidewell v1.2.3, ") + kNotice);
    EXPECT_EQ(find(QStringLiteral("aboutText"))->property("textFormat").toInt(), Qt::PlainText);
    EXPECT_EQ(appInfo_->asked, 1);

    const QQuickItem *bar = find(QStringLiteral("appInfoBar"));
    // The bar spans the full width and its bottom edge lies within 1 pixel of the window's; the
    // button's right edge lies within 16 pixels of the window's.
    EXPECT_EQ(bar->width(), window_->width());
    EXPECT_NEAR(bar->mapToScene(QPointF(0, bar->height())).y(), window_->height(), 1);
    EXPECT_LE(bar->height(), 48);
    const QQuickItem *button = find(QStringLiteral("sendFeedbackButton"));
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Send Feedback"));
    EXPECT_NEAR(button->mapToScene(QPointF(button->width(), 0)).x(), window_->width(), 16);

    // The bar and its text are still shown after switching tabs, so the bar is not part of either
    // tab's content.
    click(find(QStringLiteral("microphonesTabButton")));
    EXPECT_TRUE(find(QStringLiteral("appInfoBar"))->isVisible());
    EXPECT_EQ(aboutText(), QStringLiteral("Kestrin Tidewell v1.2.3, ") + kNotice);
}

TEST_F(AboutBarTest, ShowsTheVersionExactlyAsReported) {
    reopenAsking(FixedAppInfoSource::Answer::info, {QStringLiteral("Kestrin Tidewell"), QStringLiteral("2.0.0-rc.1+7")});
    ASSERT_TRUE(waitFor([&] { return findVisible(QStringLiteral("aboutText")) != nullptr; }));
    EXPECT_EQ(aboutText(), QStringLiteral("Kestrin Tidewell v2.0.0-rc.1+7, ") + kNotice);
}

TEST_F(AboutBarTest, NoAnswerShowsUnknownError) {
    reopenAsking(FixedAppInfoSource::Answer::none);
    ASSERT_TRUE(waitFor([&] { return findVisible(QStringLiteral("aboutText")) != nullptr; }));
    EXPECT_EQ(aboutText(), QStringLiteral("Unknown error"));
}

TEST_F(AboutBarTest, WhilePendingShowsAnEmptyFillerAndSendFeedbackAlreadyOpensTheForm) {
    // The source never answers, so the bar stays pending and a filler holds the text's place.
    reopenAsking(FixedAppInfoSource::Answer::never);
    ASSERT_TRUE(waitFor([&] { return appInfo_->asked == 1; }));
    EXPECT_TRUE(find(QStringLiteral("aboutTextFiller"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("aboutText"))->isVisible());

    // The feedback button works without waiting for the app information.
    click(find(QStringLiteral("sendFeedbackButton")));
    ASSERT_TRUE(waitFor([&] {
        const QObject *form = findObject(QStringLiteral("userFeedbackWidget"));
        return form != nullptr && form->property("opened").toBool();
    }));
    EXPECT_TRUE(find(QStringLiteral("aboutTextFiller"))->isVisible());
}

TEST_F(AboutBarTest, AnAnswerArrivingAfterTheBarIsGoneReachesNobody) {
    reopenAsking(FixedAppInfoSource::Answer::never);
    ASSERT_TRUE(waitFor([&] { return appInfo_->asked == 1; }));
    // The first window's ask is still open when that window is replaced, and the new bar asks
    // again. The late answer must then show in the current bar, while the destroyed bar gets
    // nothing.
    reopenWindow();
    EXPECT_EQ(appInfo_->asked, 2);
    appInfo_->answerLate(tidewell::AppInfo{QStringLiteral("Kestrin Tidewell"), QStringLiteral("1.2.3")});
    ASSERT_TRUE(waitFor([&] { return findVisible(QStringLiteral("aboutText")) != nullptr; }));
    EXPECT_EQ(aboutText(), QStringLiteral("Kestrin Tidewell v1.2.3, ") + kNotice);
}

} // namespace

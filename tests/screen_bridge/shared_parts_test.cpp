/*
 * Tests the app's shared QML parts by building each one from a short QML text in the fixture's
 * engine and hanging it alone in the fixture's window. Each test then checks the part's size,
 * font, enabled state or colours, or drives it with the fixture's click, key and wait helpers.
 * Every part goes through place(), which begins creation, puts the item into the window's content
 * item and only then completes it. That order means bindings that run on completion already find a
 * window.
 */
#include "screen_fixture.h"

#include <QFont>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The shared parts, each placed alone in the real window.
class SharedPartsTest : public testing_support::ScreenTest {
protected:
    // Returns null when the QML does not compile or its root is not a QQuickItem, after a failed
    // expectation that prints the component's errors; every caller asserts on the result before
    // using it.
    QQuickItem *place(const QByteArray &qml) {
        QQmlComponent component(engine_.get());
        component.setData("import QtQuick\nimport Tidewell\n" + qml, QUrl());
        // Placed before it completes, as QML places its own parts, so autofocus finds the window.
        auto *item = qobject_cast<QQuickItem *>(component.beginCreate(engine_->rootContext()));
        EXPECT_NE(item, nullptr) << component.errorString().toStdString();
        if (item != nullptr) {
            // setParent makes the content item the owner, so the part is deleted with the window;
            // setParentItem is what puts it into the visual scene.
            item->setParent(window_->contentItem());
            item->setParentItem(window_->contentItem());
            // A fixed spot with z 10 draws the part above its siblings in the content item, so
            // clicks aimed at its centre reach it.
            item->setPosition(QPointF(40, 120));
            item->setZ(10);
        }
        component.completeCreate();
        return item;
    }
};

// The QML gives a key but no action. The key must become the object name, the button must be
// disabled and 150 wide, and its text must keep its own case rather than being capitalised; the
// click counter shows that a disabled button emits no clicked.
TEST_F(SharedPartsTest, AnActionsButtonWithoutActionIsDisabledAndIgnoresClicks) {
    QQuickItem *button = place("ActionsButton {\n"
                               "  property int clicks: 0\n"
                               "  key: \"new_scan\"; text: \"New Scan\"\n"
                               "  onClicked: clicks += 1\n"
                               "}");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), QStringLiteral("new_scan"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->width(), 150);
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("New Scan"));
    EXPECT_EQ(button->property("font").value<QFont>().capitalization(), QFont::MixedCase);
    click(button);
    EXPECT_EQ(button->property("clicks").toInt(), 0);
}

// With pressAction set the button is enabled, and each click calls the action once: two clicks
// give presses of 2.
TEST_F(SharedPartsTest, AnActionsButtonRunsItsActionOnEachClick) {
    QQuickItem *button = place("ActionsButton {\n"
                               "  property int presses: 0\n"
                               "  text: \"Refresh\"\n"
                               "  pressAction: function() { presses += 1 }\n"
                               "}");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->property("font").value<QFont>().pixelSize(), 12);
    click(button);
    click(button);
    EXPECT_EQ(button->property("presses").toInt(), 2);
}

// Seventeen letters, A to Q, are typed; the entry must keep only the first sixteen, A to P, and
// Return must hand that same text to submitAction.
TEST_F(SharedPartsTest, AnEntryWithMaximumLengthSixteenKeepsSixteenShowsNoCounterAndSubmitsThem) {
    QQuickItem *entry = place("UserEntryWidget {\n"
                              "  objectName: \"nameEntry\"\n"
                              "  property string submitted: \"\"\n"
                              "  maximumWidth: 250; maximumEntryLength: 16; autofocus: true\n"
                              "  submitAction: function(text) { submitted = text }\n"
                              "}");
    ASSERT_NE(entry, nullptr);
    // Active focus needs an active window, so the window is activated before waiting for autofocus
    // to give the entry focus.
    activateWindow();
    ASSERT_TRUE(waitFor([&] { return entry->hasActiveFocus(); }));
    typeText(QStringLiteral("ABCDEFGHIJKLMNOPQ"));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(entry->property("text").toString(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(entry->property("submitted").toString(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_LE(entry->width(), 250);
    // Nothing but the field and its outline: no counter text anywhere in the part.
    for (const QQuickItem *child : entry->findChildren<QQuickItem *>()) {
        EXPECT_FALSE(child->property("text").toString().contains(u'/')) << child->metaObject()->className();
    }
}

TEST_F(SharedPartsTest, AnEntryIsFilledWhiteWithAnOutline) {
    QQuickItem *entry = place("UserEntryWidget { maximumWidth: Infinity }");
    ASSERT_NE(entry, nullptr);
    // Null here means the part has no background item at all.
    const auto *background = entry->property("background").value<QQuickItem *>();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->property("color").value<QColor>(), QColor(Qt::white));
    EXPECT_GE(background->property("border").value<QObject *>()->property("width").toInt(), 1);
}

// In a title 300 wide, the label must be centred at x 150, half the width, and y 25, half the
// 50-pixel height, within one pixel.
TEST_F(SharedPartsTest, ATitleIsCentredInABoxFiftyPixelsHighInTheMediumHeadlineStyle) {
    QQuickItem *title = place("ActionsTitleWidget { title: \"Discovery\"; width: 300 }");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->height(), 50);
    const QQuickItem *label = find(QStringLiteral("actionsTitle"), title);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("Discovery"));
    EXPECT_EQ(label->property("font").value<QFont>().pixelSize(), 28);
    EXPECT_NEAR(label->x() + label->width() / 2, 150, 1);
    EXPECT_NEAR(label->y() + label->height() / 2, 25, 1);
}

TEST_F(SharedPartsTest, BodyTextIsPlainSmallText) {
    QQuickItem *text = place("BodyText { text: \"<b>School</b>\" }");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("font").value<QFont>().pixelSize(), 12);
    // textFormat 0 is Text.PlainText, so the bold tags must show as characters instead of making
    // the text bold.
    EXPECT_EQ(text->property("textFormat").toInt(), 0);
}

} // namespace

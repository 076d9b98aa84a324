/*
 * Checks the microphone tab's layout at fixed window sizes, using the size fixture's scene
 * geometry and scrolling helpers. At 800 x 600 the found table and the connected panel are larger
 * than their scrolling views: the tests show that controls start out of view and come into reach
 * by moving the content or by wheel events, and that a rebuilt panel brings the console's command
 * line into view. A suite run at three laptop and projector sizes checks that nothing needs
 * scrolling, that port names up to 20 characters fit while a longer one is truncated and shown by
 * a tooltip, that the console stays in view, and that a long console answer wraps between words,
 * clear of the scroll bar and the frame.
 */
#include "mic_window_size_fixture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QWheelEvent>

namespace mic_screens_test {
namespace {

const QSize kSmallScreen(800, 600);

// The microphone tab in the window that a screen of 800 x 600 gives it: smaller than the
// panels' rows, which scroll to bring every control into reach.
class MicSmallScreenTest : public MicWindowSizeTest {
protected:
    void SetUp() override {
        MicWindowSizeTest::SetUp();
        // Under ASSERT_NO_FATAL_FAILURE, so a window that does not reach the size stops the test
        // in SetUp.
        ASSERT_NO_FATAL_FAILURE(resizeTo(kSmallScreen));
    }

    // One wheel event over the item, as a mouse wheel or a sideways wheel sends it.
    void turnWheel(const QQuickItem *over, const QPoint &angle, Qt::KeyboardModifiers modifiers) const {
        // The event's position is in window coordinates and its global position is mapped from it,
        // at the item's centre.
        const QPointF at = centreOf(over);
        // The pixel delta is empty and the turn travels only in the angle delta, where 120 is one
        // notch of a wheel.
        QWheelEvent event(at, window_->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        // Sent to the window, so the scene delivers it to whatever item lies under the point.
        QGuiApplication::sendEvent(window_, &event);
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
    // Before scrolling, the Locate button lies outside the table's visible area.
    EXPECT_FALSE(withinView(locate, table));

    // scrollToTheEnd sets contentX and contentY to the content size minus the view size, clamped
    // at 0.
    scrollToTheEnd(table);
    ASSERT_TRUE(waitFor([&] { return withinView(locate, table); }));
    click(findVisible(QStringLiteral("ConnectBtn"), row(kMicPort)));
    EXPECT_TRUE(waitFor([this] { return panelShown(); }));
}

TEST_F(MicSmallScreenTest, TheConsoleComesIntoReachByScrollingThePanel) {
    showMicrophonesTab();
    connectByService();
    // The console is switched on through its state provider rather than by its key chord.
    container_.read(tidewell::consoleStateProvider)->setState(true);
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("consoleSendButton")); }));
    // The panel's row takes the console in when the window next draws.
    waitForFrames(1);
    QQuickItem *panel = findVisible(QStringLiteral("micPanelScroller"));
    QQuickItem *send = findVisible(QStringLiteral("consoleSendButton"));
    ASSERT_NE(panel, nullptr);
    // With the console in, the send button starts outside the panel's visible area.
    EXPECT_FALSE(withinView(send, panel));

    scrollToTheEnd(panel);
    ASSERT_TRUE(waitFor([&] { return withinView(send, panel); }));
    QQuickItem *input = findVisible(QStringLiteral("consoleInput"));
    click(input);
    // The text is set directly; typing is covered elsewhere, and here only the send path matters.
    input->setProperty("text", QStringLiteral("ver"));
    click(send);
    EXPECT_TRUE(waitFor([this] { return microphone.receivedLines().contains(QStringLiteral("ver")); }));
}

// One wheel turn and where it should scroll: sideways selects which of contentX and contentY must
// move while the other stays at 0.
struct WheelCase {
    const char *turn;
    QPoint angle;
    Qt::KeyboardModifiers modifiers;
    bool sideways;
};

TEST_F(MicSmallScreenTest, TheWheelScrollsThePanelDownAndSideways) {
    // -120 on y is one notch that scrolls down; Shift turns the same notch sideways; -120 on x is
    // a sideways wheel.
    const WheelCase cases[] = {{"wheel", QPoint(0, -120), Qt::NoModifier, false},
                               {"Shift+wheel", QPoint(0, -120), Qt::ShiftModifier, true},
                               {"sideways wheel", QPoint(-120, 0), Qt::NoModifier, true}};
    showMicrophonesTab();
    connectByService();
    ASSERT_NO_FATAL_FAILURE(showConsole());
    QQuickItem *panel = panelView();
    const QQuickItem *picture = findVisible(QStringLiteral("micPictureSquare"));
    for (const WheelCase &wheel : cases) {
        SCOPED_TRACE(wheel.turn);
        // Each case starts from the top left, so the moved coordinate rises from 0.
        scrollTo(panel, 0, 0);
        // The picture's centre must lie inside the panel so that the wheel event lands over the
        // panel.
        ASSERT_TRUE(sceneRect(panel).contains(centreOf(picture)));
        turnWheel(picture, wheel.angle, wheel.modifiers);
        EXPECT_TRUE(waitFor([&] {
            const double moved = panel->property(wheel.sideways ? "contentX" : "contentY").toDouble();
            const double still = panel->property(wheel.sideways ? "contentY" : "contentX").toDouble();
            // Passes only if exactly one axis moved: for example, after a Shift turn contentX is
            // above 0 and contentY is still 0.
            return moved > 0 && still == 0;
        })) << panel->property("contentX").toDouble() << ", " << panel->property("contentY").toDouble();
    }
}

TEST_F(MicSmallScreenTest, ARebuiltPanelScrollsTheConsolesCommandLineIntoView) {
    showMicrophonesTab();
    connectByService();
    ASSERT_NO_FATAL_FAILURE(showConsole());
    scrollTo(panelView(), 0, 0);
    // At the top the send button is out of view, so any later in-view result comes from the
    // rebuild.
    ASSERT_FALSE(withinView(findVisible(QStringLiteral("consoleSendButton")), panelView()));

    ASSERT_NO_FATAL_FAILURE(showTheTabAgain());
    EXPECT_TRUE(waitFor([this] {
        return withinView(findVisible(QStringLiteral("consoleSendButton")), panelView()) &&
               withinView(findVisible(QStringLiteral("consoleInput")), panelView());
    })) << "the panel stands at " << panelView()->property("contentX").toDouble() << ", "
        << panelView()->property("contentY").toDouble();
}

// The window at the sizes a technician's laptop or projector gives it: from 1024 x 768 up,
// nothing of the tab needs scrolling.
class MicWindowSizesTest : public MicWindowSizeTest, public testing::WithParamInterface<QSize> {
protected:
    void SetUp() override {
        MicWindowSizeTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(resizeTo(GetParam()));
    }

    // Compares only left and right edges, because rows below the table's height scroll down while
    // every row must fit across.
    static bool withinWidthOf(const QQuickItem *item, const QQuickItem *view) {
        return sceneRect(item).left() >= sceneRect(view).left() && sceneRect(item).right() <= sceneRect(view).right();
    }
    // Whether a tooltip shows the cell's whole text.
    bool toolTipShows(const QString &text, const QQuickItem *cell) const {
        // Looks for another shown item carrying the cell's whole text; the cell itself is excluded
        // because it also holds that text.
        return !shownItems([&](const QQuickItem *item) {
                    return item != cell && item->property("text").toString() == text;
                }).isEmpty();
    }
};

// Where each character of a text area is drawn, by position, in scene coordinates: from its caret
// to its advance in the area's font.
QList<std::pair<QChar, QRectF>> drawnCharacters(QQuickItem *textArea) {
    const QString text = textArea->property("text").toString();
    const QFontMetricsF metrics(textArea->property("font").value<QFont>());
    QList<std::pair<QChar, QRectF>> drawn;
    for (int position = 0; position < text.size(); ++position) {
        QRectF caret;
        // positionToRectangle gives the caret's rectangle at that position, which supplies the
        // box's left edge, top and height.
        QMetaObject::invokeMethod(textArea, "positionToRectangle", Q_RETURN_ARG(QRectF, caret), Q_ARG(int, position));
        // The box's width is the character's advance in the area's font.
        const QRectF box(caret.x(), caret.y(), metrics.horizontalAdvance(text[position]), caret.height());
        // Mapped to the scene so that the boxes compare with sceneRect of other items.
        drawn.append({text[position], textArea->mapRectToScene(box)});
    }
    return drawn;
}

QQuickItem *verticalScrollBar(const QQuickItem *scrollView) {
    const QList<QQuickItem *> children = scrollView->childItems();
    // Checks only direct children, taking the first scroll bar whose orientation is vertical;
    // without one the caller gets nullptr.
    const auto bar = std::find_if(children.begin(), children.end(), [](const QQuickItem *child) {
        return child->inherits("QQuickScrollBar") && child->property("orientation").toInt() == Qt::Vertical;
    });
    return bar == children.end() ? nullptr : *bar;
}

struct PortNameCase {
    QString port;
    bool fitsWhole;
};

TEST_P(MicWindowSizesTest, EveryPortNameOfUpTo20CharactersShowsWholeInsideTheTable) {
    // The first row is in view, where the pointer can rest on it.
    const PortNameCase cases[] = {{QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"), false},
                                  {QStringLiteral("ttyUSB0"), true},
                                  {QStringLiteral("ttyACM12"), true},
                                  {QStringLiteral("ttyS3"), true},
                                  {QStringLiteral("rfcomm0"), true},
                                  {QStringLiteral("ttyUSB-serial-adapt0"), true},
                                  {QString(20, u'm'), true}};
    // Rows are added straight to the found-microphone list under each port, with identical
    // details, so no scan is needed.
    const auto found = container_.read(tidewell::micListRepoProvider);
    for (const PortNameCase &name : cases) {
        found->add(tidewell::MicShortInfo{QStringLiteral("Stage Left Mic 1"), QStringLiteral("Pelarine"),
                                          QStringLiteral("Pelarine Handheld Microphone"), QStringLiteral("v1.23"),
                                          QStringLiteral("0A:1B:2C:3D"), QStringLiteral("02-4F-1A-33-9C")},
                   name.port);
    }
    showMicrophonesTab();
    // The last case's row appears last, so once it exists every row does.
    ASSERT_TRUE(waitFor([&] { return row(cases[std::size(cases) - 1].port) != nullptr; }));
    waitForFrames(1);
    // At these sizes the table must not scroll in either direction.
    EXPECT_FALSE(scrolls(tableView()));
    for (const PortNameCase &name : cases) {
        SCOPED_TRACE(name.port.toStdString());
        QQuickItem *cell = findVisible(QStringLiteral("portCell"), row(name.port));
        ASSERT_NE(cell, nullptr);
        // Rows below the table's height scroll down; across, every row lies inside it.
        EXPECT_TRUE(withinWidthOf(cell, tableView()));
        EXPECT_TRUE(withinWidthOf(findVisible(QStringLiteral("LocateBtn"), row(name.port)), tableView()));
        // Only the long by-id path is expected to be truncated; every name of up to 20 characters
        // shows whole.
        EXPECT_EQ(cell->property("truncated").toBool(), !name.fitsWhole);
        if (name.fitsWhole) {
            // A whole name has a cell at least as wide as its text needs.
            EXPECT_GE(cell->width(), cell->implicitWidth());
        } else {
            // A fresh hover over the truncated cell brings up the tooltip with the whole path.
            hoverAnew(cell);
            EXPECT_TRUE(waitFor([&] { return toolTipShows(name.port, cell); }));
        }
    }
}

TEST_P(MicWindowSizesTest, TheConsoleStandsWhollyInViewWhileTheNameIsEditedAndAfterARebuild) {
    showMicrophonesTab();
    connectByService();
    ASSERT_NO_FATAL_FAILURE(showConsole());
    EXPECT_EQ(consolePartsOutOfView(), QStringList());
    EXPECT_FALSE(scrolls(panelView()));

    click(findVisible(QStringLiteral("editNameButton")));
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("nameField")); }));
    waitForFrames(2);
    EXPECT_EQ(consolePartsOutOfView(), QStringList());
    EXPECT_FALSE(scrolls(panelView()));
    click(findVisible(QStringLiteral("cancelNameButton")));
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("nameText")); }));

    ASSERT_NO_FATAL_FAILURE(showTheTabAgain());
    EXPECT_EQ(consolePartsOutOfView(), QStringList());
    EXPECT_FALSE(scrolls(panelView()));
}

TEST_P(MicWindowSizesTest, AnAnswerWiderThanTheConsoleWrapsClearOfItsScrollBarAndFrame) {
    showMicrophonesTab();
    connectByService();
    ASSERT_NO_FATAL_FAILURE(showConsole());
    const QString command =
        QStringLiteral("show me a rather long answer with IPEI 02-4F-1A-33-9C that runs across the whole console twice");
    click(findVisible(QStringLiteral("consoleInput")));
    typeText(command);
    click(findVisible(QStringLiteral("consoleSendButton")));
    QQuickItem *output = findVisible(QStringLiteral("consoleOutput"));
    // The simulator echoes an unknown command inside this reply, which makes it wider than the
    // console.
    const QString answer = QStringLiteral("!! Unknown command: %1 !!").arg(command);
    ASSERT_TRUE(waitFor([&] { return output->property("text").toString().contains(answer); }));
    waitForFrames(1);

    const QQuickItem *scrollView = findVisible(QStringLiteral("consoleScroll"));
    const QQuickItem *bar = verticalScrollBar(scrollView);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    // Characters must lie between the scroll view's left edge and the bar's left edge, each with a
    // 2-pixel margin.
    const double textLeft = sceneRect(scrollView).left();
    const double barLeft = sceneRect(bar).left();
    constexpr double kMargin = 2;
    const QList<std::pair<QChar, QRectF>> drawn = drawnCharacters(output);
    QStringList outside;
    for (const auto &[character, box] : drawn) {
        // Newlines are skipped, since they draw nothing.
        if (character != u'\n' && (box.left() < textLeft + kMargin || box.right() > barLeft - kMargin)) {
            outside.append(QStringLiteral("'%1' at %2..%3").arg(character).arg(box.left()).arg(box.right()));
        }
    }
    EXPECT_EQ(outside, QStringList()) << "text between " << textLeft << " and the bar at " << barLeft;
    // The answer is wider than the console, so it wraps onto more than one line.
    const qsizetype answerStart = output->property("text").toString().indexOf(answer);
    // The answer's first character sits on a higher line than its last, so the answer wrapped.
    EXPECT_LT(drawn[answerStart].second.top(), drawn[answerStart + answer.size() - 1].second.top());
    // Only between words: a word that does not fit the rest of a line shows whole on the next.
    QStringList cut;
    // Indexes into drawn match indexes into the text, because drawn holds one box per character.
    qsizetype wordStart = answerStart;
    for (const QString &word : answer.split(u' ')) {
        // A word is cut if its first and last characters sit on different lines.
        if (drawn[wordStart].second.top() != drawn[wordStart + word.size() - 1].second.top()) {
            cut.append(word);
        }
        // Steps over the word and the single space after it; for example, the answer's first word
        // "!!" starts at answerStart and "Unknown" at answerStart + 3.
        wordStart += word.size() + 1;
    }
    EXPECT_EQ(cut, QStringList());
}

// Runs the suite at three sizes, naming each run by its size, such as "1024x768".
INSTANTIATE_TEST_SUITE_P(ProjectorAndLaptops, MicWindowSizesTest,
                         testing::Values(QSize(1024, 768), QSize(1280, 800), QSize(1366, 768)),
                         [](const testing::TestParamInfo<QSize> &size) {
                             return QStringLiteral("%1x%2").arg(size.param.width()).arg(size.param.height()).toStdString();
                         });

} // namespace
} // namespace mic_screens_test

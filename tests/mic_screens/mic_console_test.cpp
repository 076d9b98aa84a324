/*
 * Exercises the microphone console panel end to end against a simulated microphone. The fixture
 * connects through the service and waits until the panel's status check has been answered and the
 * microphone is idle, then opens the console through its state provider. Tests push text either
 * through the simulated microphone with receive, which waits until the model's output ends with
 * it, or straight into the connection's stream. They then compare the model's "output" property
 * with what the QML text field holds, read through its invokable methods. The checks cover the
 * kept-text bound, batching of bursts, scrolling, sending commands, markup, font and layout.
 */
#include "mic_screen_fixture.h"

#include "ks_tidewell_app/src/features/mic_update/presentation/console_state.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/console_text_buffer.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_console_model.h"
#include "ks_tidewell_app/src/features/startup/data/font_license.h"

#include <QFile>
#include <QFontInfo>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <utility>

namespace mic_screens_test {
namespace {

// Every test below starts from this fixture, with the console open, empty of the status reply's
// effects on timing, and the microphone idle.
class MicConsoleTest : public MicScreenTest {
protected:
    void SetUp() override {
        MicScreenTest::SetUp();
        // Set before connecting, so it is already in force for the status check's reply.
        microphone.console().wholeReplyChunks = true;
        showMicrophonesTab();
        connectByService();
        // The panel's status check is answered before the console starts listening.
        ASSERT_TRUE(waitFor([this] {
            return microphone.receivedLines().contains(QStringLiteral("STATUS")) && microphone.output().idle();
        }));
        showConsole();
    }

    void showConsole() {
        // Opening goes through the shared state rather than a click; the wait makes sure the field
        // exists before any test reads it.
        container_.read(tidewell::consoleStateProvider)->setState(true);
        ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("consoleOutput")); }));
    }
    // What the console holds; the text field shows line ends in its own form.
    QString output() const { return findObject(QStringLiteral("micConsoleModel"))->property("output").toString(); }
    // The scroll view's content item is the Flickable whose contentY is the scroll position used
    // by every scrolling check.
    QQuickItem *flick() const { return findVisible(QStringLiteral("consoleScroll"))->property("contentItem").value<QQuickItem *>(); }
    double contentY() const { return flick()->property("contentY").toDouble(); }
    // The contentY at which the bottom of the text shows, clamped at zero when the text is shorter
    // than the view. For example, a content height of 3000 in a 400 pixel view gives 2600, so
    // endY() > 0 means the text overflows.
    double endY() const {
        return std::max(0.0, flick()->property("contentHeight").toDouble() - flick()->height());
    }
    // Sends the text from the microphone and waits until the console shows it.
    void receive(const QByteArray &text) {
        // The bytes are compared as Latin-1 text, matching how the console turns them into
        // characters; on a timeout the last 200 characters are printed.
        microphone.sendRaw(text);
        ASSERT_TRUE(waitFor([&] { return output().endsWith(QString::fromLatin1(text)); }))
            << output().right(200).toStdString();
    }
    // More lines than the view holds, and the view following them at the end.
    void fillPastTheView() {
        QByteArray lines;
        // Two hundred lines of the form "line N\r\n", far more than the view can show.
        for (int i = 0; i < 200; ++i) {
            lines += "line " + QByteArray::number(i) + "\r\n";
        }
        receive(lines);
        // Waits until the view has overflowed and has moved to the very bottom.
        ASSERT_TRUE(waitFor([this] { return endY() > 0 && contentY() == endY(); }));
    }
    void typeCommand(const QString &text) {
        // The click gives the input focus; the text is then set directly rather than typed key by
        // key.
        QQuickItem *input = findVisible(QStringLiteral("consoleInput"));
        click(input);
        input->setProperty("text", text);
    }
    QString inputText() const { return textOf(QStringLiteral("consoleInput")); }
    // What the text field holds, every line break as "\n".
    // The text position at that height of the field.
    int positionAt(double y) const {
        // Asks the field for the character index at the given height, with x fixed at the left
        // edge.
        QQuickItem *field = findVisible(QStringLiteral("consoleOutput"));
        int position = 0;
        EXPECT_TRUE(QMetaObject::invokeMethod(field, "positionAt", Q_RETURN_ARG(int, position), Q_ARG(qreal, 0.0),
                                              Q_ARG(qreal, y)));
        return position;
    }
    // The lines the view shows now, from its top to its bottom edge.
    QString shownText() const {
        QQuickItem *field = findVisible(QStringLiteral("consoleOutput"));
        // The indices at the view's top and bottom edges bound the text that is visible, so two
        // calls can be compared before and after new text arrives.
        const int first = positionAt(contentY());
        const int last = positionAt(contentY() + flick()->height());
        QString text;
        EXPECT_TRUE(QMetaObject::invokeMethod(field, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, first),
                                              Q_ARG(int, last)));
        return text;
    }
    // Reads the whole field; its paragraph breaks come back as U+2029 and are turned into "\n" so
    // the result can be compared with ConsoleTextBuffer::shown.
    QString fieldText() const {
        QQuickItem *field = findVisible(QStringLiteral("consoleOutput"));
        QString text;
        EXPECT_TRUE(QMetaObject::invokeMethod(field, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, 0),
                                              Q_ARG(int, field->property("length").toInt())));
        return text.replace(QChar::ParagraphSeparator, u'\n');
    }
};

// With 10,000 'a' kept and 100 'b' added, the first 100 'a' are dropped, leaving 9,900 'a'
// followed by 100 'b', still 10,000 in all.
TEST_F(MicConsoleTest, KeepsTheLastTenThousandCharactersNewestAtTheEnd) {
    receive(QByteArray(10'000, 'a'));
    receive(QByteArray(100, 'b'));
    const QString shown = output();
    EXPECT_EQ(shown.size(), 10'000);
    EXPECT_TRUE(shown.endsWith(QString(100, u'b')));
    EXPECT_TRUE(shown.startsWith(QString(9'900, u'a')));
}

TEST_F(MicConsoleTest, ABurstOfChunksIsShownAtOnce) {
    // The panel made anew with the console sends its status check again: its answer comes first.
    ASSERT_TRUE(waitFor([this] { return output().contains(QStringLiteral("Handset idle")) && microphone.output().idle(); }));
    QSignalSpy changes(findObject(QStringLiteral("micConsoleModel")), SIGNAL(outputChanged()));
    // Adding straight to the connection's stream puts all 100 chunks in before the model can
    // react, unlike the simulated microphone's paced output.
    ks::BroadcastStream<QByteArray> &received = connectionRepo()->state()->target->stream();
    for (int chunk = 0; chunk < 100; ++chunk) {
        received.add("chunk " + QByteArray::number(chunk) + "\r\n");
    }
    ASSERT_TRUE(waitFor([this] { return output().endsWith(QStringLiteral("chunk 99\r\n")); }))
        << output().right(300).toStdString();
    // One change notification for the whole burst shows that the chunks were merged before being
    // shown.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(output().count(QStringLiteral("chunk ")), 100);
    EXPECT_EQ(fieldText(), tidewell::ConsoleTextBuffer::shown(output()));
}

TEST_F(MicConsoleTest, TheFieldFollowsTheKeptTextPastTheBoundWithLineEndsCutAnywhere) {
    QByteArray lines;
    // Even lines end in "\r\n" and odd lines in a bare "\r", until at least 25,000 bytes, well
    // past the bound.
    for (int line = 0; lines.size() < 25'000; ++line) {
        lines += "line " + QByteArray::number(line) + (line % 2 == 0 ? "\r\n" : "\r");
    }
    // Chunks of a size that cuts "\r\n" pairs and the bound anywhere.
    for (qsizetype at = 0; at < lines.size(); at += 997) {
        // Each 997-byte chunk is waited for before the next, so every cut point reaches the model
        // as a separate append.
        receive(lines.mid(at, 997));
    }
    // The model keeps exactly the last kMaxOutput bytes, whatever the chunking; the field must
    // still show the same text.
    EXPECT_EQ(output(), QString::fromLatin1(lines.right(tidewell::MicConsoleModel::kMaxOutput)));
    EXPECT_EQ(fieldText(), tidewell::ConsoleTextBuffer::shown(output()));
}

TEST_F(MicConsoleTest, FollowsNewTextAtTheEndAndStaysWhenScrolledUp) {
    QByteArray lines;
    for (int i = 0; lines.size() < 9'000; ++i) {
        lines += "line " + QByteArray::number(i).rightJustified(4, '0') + "\r\n";
    }
    receive(lines);
    ASSERT_TRUE(waitFor([this] { return endY() > 0 && contentY() == endY(); }));

    // Anywhere but the start and the end.
    const double middle = std::round(endY() / 2);
    flick()->setProperty("contentY", middle);
    waitForFrames(1);
    const QString shownBefore = shownText();
    ASSERT_TRUE(shownBefore.contains(QStringLiteral("line ")));
    // Cuts at the bound below take only part of the first line, so the lines under it stay put.
    ASSERT_GT(output().indexOf(QStringLiteral("\r")), 3);
    QQuickItem *field = findVisible(QStringLiteral("consoleOutput"));
    QString selected;

    // Each step adds text while the view sits in the middle. The third pads with 't' so that the
    // output reaches 10,001 characters: with 9,500 kept, it adds 499 't' plus "\r\n". That is one
    // over the bound, so one character is cut from the front.
    const std::function<void()> chunks[] = {
        [this] { receive("from the microphone\r\n"); },
        [this] {
            // The command and its reply together must add more than five characters before the
            // step counts as done.
            const qsizetype before = output().size();
            typeCommand(QStringLiteral("ver"));
            click(findVisible(QStringLiteral("consoleSendButton")));
            ASSERT_TRUE(waitFor([&] { return output().size() > before + 5 && microphone.output().idle(); }));
        },
        // One character over the bound.
        [this] { receive(QByteArray(10'001 - output().size() - 2, 't') + "\r\n"); },
        // Two more, with part of what shows selected.
        [&] {
            // Selects 20 characters a third of the way down the view; after the next append cuts
            // two more from the front, the selection must still cover the same text.
            const int firstShown = positionAt(middle + flick()->height() / 3);
            QMetaObject::invokeMethod(field, "select", Q_ARG(int, firstShown), Q_ARG(int, firstShown + 20));
            selected = field->property("selectedText").toString();
            ASSERT_EQ(selected.size(), 20);
            receive("\r\n");
        },
    };
    // After every step, two frames are drawn and the scroll position and the visible lines must be
    // unchanged; the step index is printed on failure.
    for (std::size_t chunk = 0; chunk < std::size(chunks); ++chunk) {
        chunks[chunk]();
        waitForFrames(2);
        EXPECT_EQ(contentY(), middle) << chunk;
        EXPECT_EQ(shownText(), shownBefore) << chunk;
    }
    // After the steps, the kept text sits exactly at the bound.
    EXPECT_EQ(output().size(), tidewell::MicConsoleModel::kMaxOutput);
    EXPECT_EQ(field->property("selectedText").toString(), selected);

    // A burst longer than the bound replaces every line at once; the view still stays.
    QByteArray burst;
    // Lines are twelve bytes each, "burst 0000\r\n", so the loop stops at 1,000 lines and 12,000
    // bytes. That is more than the bound, so none of the earlier lines survive.
    for (int i = 0; burst.size() < 12'000; ++i) {
        burst += "burst " + QByteArray::number(i).rightJustified(4, '0') + "\r\n";
    }
    // Added straight to the stream, so it arrives as a single append.
    connectionRepo()->state()->target->stream().add(burst);
    ASSERT_TRUE(waitFor([&] { return output().endsWith(QString::fromLatin1(burst.right(20))); }));
    waitForFrames(2);
    EXPECT_EQ(contentY(), middle);

    // Moving back to the end makes the view follow new text again.
    flick()->setProperty("contentY", endY());
    receive("again\r\n");
    EXPECT_TRUE(waitFor([this] { return contentY() == endY() && output().endsWith(QStringLiteral("again\r\n")); }));
}

TEST_F(MicConsoleTest, TheScrollBarsHandleCanBeTakenAtTheEndOfItsTrack) {
    ASSERT_NO_FATAL_FAILURE(fillPastTheView());
    const QQuickItem *scrollView = findVisible(QStringLiteral("consoleScroll"));
    QQuickItem *bar = nullptr;
    // Looks among the scroll view's children for its vertical scroll bar; if more than one
    // matches, the last one is used.
    for (QQuickItem *child : scrollView->childItems()) {
        if (child->inherits("QQuickScrollBar") && child->property("orientation").toInt() == Qt::Vertical) {
            bar = child;
        }
    }
    ASSERT_NE(bar, nullptr);
    // The handle stands at the bottom of the track; take it a few pixels above the bar's end.
    const QPoint handle = bar->mapToScene(QPointF(bar->width() / 2, bar->height() - 4)).toPoint();
    QTest::mousePress(window_, Qt::LeftButton, {}, handle);
    EXPECT_TRUE(waitFor([&] { return bar->property("pressed").toBool(); }));
    QTest::mouseRelease(window_, Qt::LeftButton, {}, handle);
}

TEST_F(MicConsoleTest, AWheelTurnedUpJustAsTextArrivesAtTheEndLeavesTheEnd) {
    ASSERT_NO_FATAL_FAILURE(fillPastTheView());
    // The wheel turns after the text came and before the frame that would follow it is drawn.
    auto *model = qobject_cast<tidewell::MicConsoleModel *>(findObject(QStringLiteral("micConsoleModel")));
    ASSERT_NE(model, nullptr);
    bool turned = false;
    // Runs inside the append notification, before the next frame is drawn; std::exchange makes
    // only the first append turn the wheel.
    const QMetaObject::Connection turning = QObject::connect(model, &tidewell::MicConsoleModel::appended, [&] {
        if (!std::exchange(turned, true)) {
            const QPointF at = centreOf(findVisible(QStringLiteral("consoleScroll")));
            // An angle delta of +120 on the y axis is one notch upward; sendEvent delivers it
            // synchronously.
            QWheelEvent wheel(at, window_->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(window_, &wheel);
        }
    });
    receive("more\r\n");
    ASSERT_TRUE(turned);
    // Waits for any scrolling animation to end before the position is read.
    ASSERT_TRUE(waitFor([this] { return !flick()->property("moving").toBool(); }));
    waitForFrames(2);
    // Disconnected before the check, so later appends cannot turn the wheel again.
    QObject::disconnect(turning);
    // The view must have left the end by more than ten pixels and must not have jumped back to
    // follow the new text.
    EXPECT_LT(contentY(), endY() - 10);
}

TEST_F(MicConsoleTest, EnterOnAnEmptyInputSendsACarriageReturnAlone) {
    // A line begun on the link: only a bare carriage return ends it as it is.
    connectionRepo()->state()->target->port().write("ve");
    typeCommand(QString());
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitFor([this] { return microphone.receivedLines().contains(QStringLiteral("ve")); }));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Console cmd submitted by keypress (enter)")));
}

TEST_F(MicConsoleTest, SendKeepsTheBlanksAndClearsAndFocusesTheInput) {
    typeCommand(QStringLiteral("  ver  "));
    click(findVisible(QStringLiteral("consoleSendButton")));
    // The leading and trailing blanks reach the microphone unchanged.
    EXPECT_TRUE(waitFor([this] { return microphone.receivedLines().contains(QStringLiteral("  ver  ")); }));
    EXPECT_EQ(inputText(), QString());
    EXPECT_TRUE(findVisible(QStringLiteral("consoleInput"))->hasActiveFocus());
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Console cmd submitted by button")));
}

TEST_F(MicConsoleTest, TextOutsideLatin1IsNotSentAndStaysInTheInput) {
    // A line begun on the link: anything the refused text sent would end or change it.
    connectionRepo()->state()->target->port().write("ve");
    // U+010D has no Latin-1 form, so the command is refused and kept in the input.
    typeCommand(QStringLiteral("\u010d"));
    click(findVisible(QStringLiteral("consoleSendButton")));
    ASSERT_TRUE(waitFor([this] { return loggedStart(presentationLog, QStringLiteral("WARNING MicConsoleWidget: command not sent")); }));
    EXPECT_EQ(inputText(), QStringLiteral("\u010d"));
    // Sending "r" completes the pending "ve" as "ver"; if the refused attempt had sent anything,
    // the line would differ.
    typeCommand(QStringLiteral("r"));
    click(findVisible(QStringLiteral("consoleSendButton")));
    ASSERT_TRUE(waitFor([this] { return microphone.receivedLines().last() == QStringLiteral("ver"); }));
    EXPECT_FALSE(microphone.receivedLines().contains(QStringLiteral("ve")));
}

TEST_F(MicConsoleTest, ShowsMarkupLiterally) {
    // Tags and an image reference must appear as typed characters, not be rendered.
    receive("<b>x</b><img src=\"a.png\">");
    QQuickItem *field = findVisible(QStringLiteral("consoleOutput"));
    QString shownText;
    ASSERT_TRUE(QMetaObject::invokeMethod(field, "getText", Q_RETURN_ARG(QString, shownText), Q_ARG(int, 0),
                                          Q_ARG(int, field->property("length").toInt())));
    EXPECT_TRUE(shownText.contains(QStringLiteral("<b>x</b><img src=\"a.png\">"))) << shownText.toStdString();
    EXPECT_EQ(field->property("textFormat").toInt(), 0); // TextEdit.PlainText, never guessed
}

TEST_F(MicConsoleTest, ClosingDropsTheTextAndTheChordBringsAnEmptyConsole) {
    receive("hello\r\n");
    click(findVisible(QStringLiteral("consoleCloseButton")));
    ASSERT_TRUE(waitFor([this] { return !shown(QStringLiteral("consoleOutput")); }));
    EXPECT_FALSE(container_.read(tidewell::consoleStateProvider)->state());
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Console close button pressed")));
    // Focus is put on the update panel so the key chord reaches it.
    findVisible(QStringLiteral("micUpdateWidget"))->forceActiveFocus();
    // Ctrl+Alt+Meta+K reopens the console, and it must come back with no text from before.
    pressKey(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("consoleOutput")); }));
    EXPECT_EQ(output(), QString());
}

TEST_F(MicConsoleTest, EveryChunkShowsOnceHoweverOftenThePanelRedraws) {
    // Resizing, opening the update dialog and cancelling it, then resizing again make the panel
    // lay out several times before the chunks arrive; each chunk must still appear once.
    window_->resize(1100, 760);
    waitForFrames(1);
    replaceInfo([](tidewell::MicInfo &info) { info.version = QStringLiteral("v9.99"); });
    ASSERT_TRUE(waitFor([this] { return textOf(QStringLiteral("micVersionWidget")) == QStringLiteral("v9.99"); }));
    click(findVisible(QStringLiteral("firmwareUpdateButton")));
    ASSERT_TRUE(waitFor([this] { return popupOpen(QStringLiteral("micUpdateDialog")); }));
    // Cancel is only pressed once it is enabled and the file choice prompt is shown.
    ASSERT_TRUE(waitFor([this] { return enabled(QStringLiteral("updateCancelButton")) && findVisible(QStringLiteral("selectFileText")) != nullptr; }));
    click(findVisible(QStringLiteral("updateCancelButton")));
    ASSERT_TRUE(waitFor([this] { return !popupOpen(QStringLiteral("micUpdateDialog")); }));
    window_->resize(1280, 800);
    receive("chunk-1\r\n");
    receive("chunk-2\r\n");
    EXPECT_EQ(output().count(QStringLiteral("chunk-1")), 1);
    EXPECT_EQ(output().count(QStringLiteral("chunk-2")), 1);
}

TEST_F(MicConsoleTest, ARefusedWriteKeepsTheInputAndIsSevere) {
    typeCommand(QStringLiteral("ver"));
    // The port closes under the console while the record stays.
    connectionRepo()->state()->target->port().close();
    click(findVisible(QStringLiteral("consoleSendButton")));
    // The failure is logged as severe and the typed command stays in the input.
    ASSERT_TRUE(waitFor([this] { return loggedStart(presentationLog, QStringLiteral("SEVERE MicConsoleModel: ")); }));
    EXPECT_EQ(inputText(), QStringLiteral("ver"));
}

TEST_F(MicConsoleTest, TheOutputIsInTheMonospaceFontAtFourteenPixels) {
    const QFont font = findVisible(QStringLiteral("consoleOutput"))->property("font").value<QFont>();
    const QFontInfo info(font);
    EXPECT_EQ(info.family(), QStringLiteral("Roboto Mono"));
    EXPECT_EQ(info.pixelSize(), 14);
    // Shipped with the program with its licence, not taken from the system.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/assets/fonts/RobotoMono/RobotoMono-Regular.ttf")));
    // The licence for the bundled font must be among the program's resources as well.
    EXPECT_TRUE(QFile::exists(tidewell::kMonospaceFontLicenseAsset));
}

TEST_F(MicConsoleTest, TheUpdateDialogStandsLeftOfTheConsole) {
    click(findVisible(QStringLiteral("firmwareUpdateButton")));
    ASSERT_TRUE(waitFor([this] { return popupOpen(QStringLiteral("micUpdateDialog")); }));
    const QQuickItem *dialog = window_->findChild<QObject *>(QStringLiteral("micUpdateDialog"))->property("contentItem").value<QQuickItem *>();
    const QQuickItem *console = findVisible(QStringLiteral("micConsoleWidget"));
    ASSERT_NE(console, nullptr);
    // In scene coordinates, the dialog's right edge must be no further right than the console's
    // left edge.
    ASSERT_TRUE(waitFor([&] { return dialog->mapToScene(QPointF(dialog->width(), 0)).x() <= console->mapToScene(QPointF(0, 0)).x(); }));
    EXPECT_TRUE(console->isVisible());
    // The console's bottom-right corner must stay inside the window.
    EXPECT_LE(console->mapToScene(QPointF(console->width(), console->height())).x(), window_->width());
    EXPECT_LE(console->mapToScene(QPointF(console->width(), console->height())).y(), window_->height());
}

} // namespace
} // namespace mic_screens_test

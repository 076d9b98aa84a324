/*
 * Tests ConsoleTextBuffer, which keeps the last maxChars received characters and reports each
 * append as a Change: a count of characters to cut from the start of the shown text, and text to
 * add at its end. shownAfter replays those changes on a plain string as the console field does.
 * The tests then compare the result with received() and with the static shown() form, in which CR
 * LF, a lone CR and a lone LF each become one LF.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/console_text_buffer.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace mic_screens_test {
namespace {

using tidewell::ConsoleTextBuffer;

// Applies each change as the console's text field does.
QString shownAfter(ConsoleTextBuffer &buffer, const QStringList &chunks) {
    QString field;
    for (const QString &chunk : chunks) {
        const ConsoleTextBuffer::Change change = buffer.append(chunk);
        // A change may never cut more than the field holds.
        EXPECT_LE(change.removedFromStart, field.size());
        field.remove(0, change.removedFromStart);
        field.append(change.appended);
    }
    return field;
}

// Splits text into pieces of the given size, with the last piece possibly shorter; for example,
// "abcde" cut every 2 gives "ab", "cd", "e".
QStringList cutEvery(const QString &text, qsizetype size) {
    QStringList chunks;
    for (qsizetype at = 0; at < text.size(); at += size) {
        chunks.append(text.mid(at, size));
    }
    return chunks;
}

struct ChunkingCase {
    const char *what;
    qsizetype maxChars;
    QStringList chunks;
    QString received;
    QString shown;
};

TEST(ConsoleTextBufferTest, TheFieldShowsTheKeptTextWithEveryLineBreakOnceWhateverTheChunking) {
    // For example, with a bound of 4, "a\r" + "\ncd" + "e" is received as "a\r\ncde", which keeps
    // "\ncde"; the CR has been dropped, so the LF shows alone. With a bound of 3, "xy" + "12345\r"
    // keeps "45\r", and its lone CR shows as LF.
    const ChunkingCase cases[] = {
        {"CR LF in one chunk", 100, {QStringLiteral("a\r\nb")}, QStringLiteral("a\r\nb"), QStringLiteral("a\nb")},
        {"CR LF split over two chunks", 100, {QStringLiteral("a\r"), QStringLiteral("\nb")}, QStringLiteral("a\r\nb"),
         QStringLiteral("a\nb")},
        {"lone CR and lone LF", 100, {QStringLiteral("a\rb\nc")}, QStringLiteral("a\rb\nc"), QStringLiteral("a\nb\nc")},
        {"the bound cuts between CR and LF", 4, {QStringLiteral("a\r"), QStringLiteral("\ncd"), QStringLiteral("e")},
         QStringLiteral("\ncde"), QStringLiteral("\ncde")},
        {"a chunk longer than the bound", 3, {QStringLiteral("xy"), QStringLiteral("12345\r")}, QStringLiteral("45\r"),
         QStringLiteral("45\n")},
        {"the bound cuts the earlier text", 5, {QStringLiteral("abc"), QStringLiteral("\r\nde")},
         QStringLiteral("c\r\nde"), QStringLiteral("c\nde")},
    };
    for (const ChunkingCase &chunking : cases) {
        ConsoleTextBuffer buffer(chunking.maxChars);
        EXPECT_EQ(shownAfter(buffer, chunking.chunks), chunking.shown) << chunking.what;
        EXPECT_EQ(buffer.received(), chunking.received) << chunking.what;
    }
}

TEST(ConsoleTextBufferTest, EveryChunkSizeAndBoundGivesTheShownFormOfTheLastCharacters) {
    QString text;
    for (int line = 0; line < 40; ++line) {
        // The three endings rotate line by line, so CR LF pairs, lone CRs and lone LFs all occur
        // and are cut at different points by each chunk size.
        const QString lineEnds[] = {QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("\n")};
        text += QStringLiteral("line ") + QString::number(line) + lineEnds[line % 3];
    }
    // The bounds run from a single character up past the whole text, where right() returns all of
    // it; the chunk sizes 1 to 9 split line endings at every offset.
    for (const qsizetype maxChars : {qsizetype(1), qsizetype(7), qsizetype(50), qsizetype(10'000)}) {
        for (qsizetype size = 1; size <= 9; ++size) {
            ConsoleTextBuffer buffer(maxChars);
            const QString field = shownAfter(buffer, cutEvery(text, size));
            EXPECT_EQ(buffer.received(), text.right(maxChars)) << maxChars << " by " << size;
            EXPECT_EQ(field, ConsoleTextBuffer::shown(buffer.received())) << maxChars << " by " << size;
        }
    }
}

} // namespace
} // namespace mic_screens_test

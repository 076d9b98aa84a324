/*
 * Checks ConsoleKeyChord::parse. Text made of modifier names joined by '+', in any letter case,
 * followed by one letter gives that chord and logs nothing, with super read as Meta. Any other
 * text gives kDefaultChord and exactly one warning. A LogCapture collects what the parser logs so
 * the lines can be counted.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/console_key_chord.h"

#include "log_capture.h"

#include <gtest/gtest.h>

namespace mic_screens_test {
namespace {

using tidewell::ConsoleKeyChord;

const ConsoleKeyChord kDefaultChord{Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, Qt::Key_K};

TEST(ConsoleKeyChordTest, ReadsModifierNamesAndOneLetterInAnyCase) {
    testing_support::LogCapture log(QStringLiteral("consoleKeyChordTest"));
    const std::pair<QString, ConsoleKeyChord> cases[] = {
        {QStringLiteral("ctrl+alt+super+K"), kDefaultChord},
        {QStringLiteral("Shift+CTRL+alt+m"), {Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, Qt::Key_M}},
        {QStringLiteral("super+a"), {Qt::MetaModifier, Qt::Key_A}},
    };
    for (const auto &[text, chord] : cases) {
        EXPECT_EQ(ConsoleKeyChord::parse(text, log.logger()), chord) << text.toStdString();
    }
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST(ConsoleKeyChordTest, AnythingElseGivesTheDefaultChordAndOneWarning) {
    // The invalid inputs cover empty text, no letter, no modifier, two keys, a repeated modifier,
    // an unknown modifier name and a digit key.
    const QString texts[] = {QString(),
                             QStringLiteral("ctrl+alt"),
                             QStringLiteral("K"),
                             QStringLiteral("ctrl+alt+K+J"),
                             QStringLiteral("ctrl+ctrl+K"),
                             QStringLiteral("hyper+K"),
                             QStringLiteral("ctrl+1")};
    for (const QString &text : texts) {
        // A fresh capture for each input makes the one-line count apply to that input alone.
        testing_support::LogCapture log(QStringLiteral("consoleKeyChordTest"));
        EXPECT_EQ(ConsoleKeyChord::parse(text, log.logger()), kDefaultChord) << text.toStdString();
        ASSERT_EQ(log.lines.size(), 1) << text.toStdString();
        EXPECT_TRUE(log.lines.first().startsWith(QStringLiteral("WARNING Console key chord"))) << text.toStdString();
    }
}

} // namespace
} // namespace mic_screens_test

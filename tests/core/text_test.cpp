/*
 * Tests the text helpers. Latin-1 conversion maps each byte to the character with the same code
 * and refuses characters beyond that range. EcmaRegex matches with ECMAScript meaning.
 * parseInteger accepts a string only when the whole text is the number.
 */
#include "ks_firmware_loader/src/text/ecma_regex.h"
#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/text/latin1.h"
#include "ks_firmware_loader/src/text/parse_integer.h"

#include <gtest/gtest.h>

namespace {

TEST(Latin1, OneCharacterPerByteBothWays) {
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b) {
        everyByte.append(static_cast<char>(b));
    }
    const QString text = ks::latin1::decode(everyByte);
    ASSERT_EQ(text.size(), 256);
    // Index 0xE9 holds the character U+00E9, so the mapping goes code for code.
    EXPECT_EQ(text.at(0xE9), QChar(0xE9));
    EXPECT_EQ(ks::latin1::encode(text), everyByte);
}

TEST(Latin1, RefusesCharactersWithoutAByte) {
    EXPECT_TRUE(ks::latin1::isLatin1(QStringLiteral("caf\u00e9")));
    EXPECT_FALSE(ks::latin1::isLatin1(QStringLiteral("\u20ac")));
    // encode throws ArgumentError rather than substituting a character it cannot map.
    EXPECT_THROW(ks::latin1::encode(QStringLiteral("5 \u20ac")), ks::ArgumentError);
}

struct RegexCase {
    const char *pattern;
    QString text;
    bool matches;
};

TEST(EcmaRegex, FollowsEcmaScriptMeaning) {
    // Dot excludes \r, \n and U+2028 but not tab, $ does not match before a trailing newline,
    // matching is case sensitive, and a match may start anywhere.
    const RegexCase cases[] = {
        {"a.c", QStringLiteral("abc"), true},   {"a.c", QStringLiteral("a\rc"), false},
        {"a.c", QStringLiteral("a\nc"), false}, {"a.c", QStringLiteral("a\u2028c"), false},
        {"a.c", QStringLiteral("a\tc"), true},  {"a\\.c", QStringLiteral("abc"), false},
        {"a[.]c", QStringLiteral("a.c"), true}, {"a[.]c", QStringLiteral("abc"), false},
        {"OK$", QStringLiteral("OK\n"), false}, {"OK$", QStringLiteral("reply OK"), true},
        {"ok", QStringLiteral("OK"), false},    {"Name: (.*)", QStringLiteral("Name: mic 1\r\nOK"), true},
    };
    for (const auto &c : cases) {
        const ks::EcmaRegex regex(QString::fromLatin1(c.pattern));
        ASSERT_TRUE(regex.isValid()) << c.pattern;
        EXPECT_EQ(regex.hasMatch(c.text), c.matches) << c.pattern << " on " << c.text.toStdString();
    }
    const auto match = ks::EcmaRegex(QStringLiteral("Name: (.*)")).match(QStringLiteral("Name: mic 1\r\nOK"));
    // Dot stops at \r, so the capture ends before the line break.
    EXPECT_EQ(match.captured(1), QStringLiteral("mic 1"));
}

TEST(EcmaRegex, StaysLinearOnLargeInput) {
    // The test checks only that the match is found, on 300,000 repeated characters followed by
    // END.
    const QString big = QString(300'000, u'x') + QStringLiteral("END");
    EXPECT_TRUE(ks::EcmaRegex(QStringLiteral("x+END")).hasMatch(big));
}

TEST(ParseInteger, TheWholeTextIsTheNumberEvenPastANul) {
    // A string with an embedded nul is rejected wherever the nul sits, so parsing that stopped at
    // the nul would fail these cases; exponents and bad hex digits are rejected as well.
    const std::pair<QByteArray, std::optional<qint64>> cases[] = {
        {QByteArray("12\0junk", 7), std::nullopt},
        {QByteArray("0x1F\0zz", 7), std::nullopt},
        {QByteArray("12\0", 3), std::nullopt},
        {QByteArray("\0" "12", 3), std::nullopt},
        {QByteArray("-7\0" "8", 4), std::nullopt},
        {QByteArray("0xz1"), std::nullopt},
        {QByteArray("1e3"), std::nullopt},
        {QByteArray("0x1f"), 31},
        {QByteArray("12"), 12},
    };
    for (const auto &[text, expected] : cases) {
        // Percent-encoding makes the nul bytes visible in a failure message.
        EXPECT_EQ(ks::parseInteger(QString::fromLatin1(text)), expected) << text.toPercentEncoding().toStdString();
    }
}

} // namespace

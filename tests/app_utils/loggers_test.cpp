/*
 * Checks the program's logging: the format of one debug log line, the escaping of control
 * characters, the named loggers and their levels, and that the installed writer sends each passing
 * record to Qt's message output. setUpLogging runs once for the suite. Each Loggers test also
 * listens on the root logger and keeps the formatted line of every record it receives, so what
 * reaches the listener can be compared with what Qt receives.
 */
#include "ks_tidewell_app/src/utils/loggers.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "qt_message_capture.h"

namespace {

using namespace std::chrono;

class Loggers : public ::testing::Test {
protected:
    // Runs once per suite, because the loggers it sets up are shared by all tests.
    static void SetUpTestSuite() { tidewell::setUpLogging(); }

    void SetUp() override {
        // The subscription is kept in the fixture, so the listener stays attached for the whole
        // test and ends with it.
        subscription = ks::Logger::root().onRecord().listen(
            [this](const ks::LogRecord &record) { lines.push_back(tidewell::debugLogLine(record)); });
    }

    std::vector<QString> lines;
    ks::Subscription subscription;
};

// Builds a time point from a local wall-clock time on a fixed date plus extra microseconds, so the
// expected line shows the same local time whatever the machine's time zone.
system_clock::time_point localTime(int hour, int minute, int second, int millis, int micros) {
    const QDateTime local(QDate(2026, 3, 5), QTime(hour, minute, second, millis));
    // QDateTime carries only milliseconds, so the microseconds are added to the time point
    // afterwards.
    return system_clock::time_point(milliseconds(local.toMSecsSinceEpoch()) + microseconds(micros));
}

TEST(DebugLogLine, LocalTimeWithMillisecondsAndMicrosecondsWhenNotZero) {
    const ks::LogRecord atMillis{ks::LogLevel::info, QStringLiteral("Scan started"), QStringLiteral("application"),
                                 localTime(14, 7, 9, 42, 0)};
    EXPECT_EQ(tidewell::debugLogLine(atMillis),
              QStringLiteral("[2026-03-05 14:07:09.042] [application INFO] Scan started"));

    const ks::LogRecord atMicros{ks::LogLevel::warning, QStringLiteral("late"), QStringLiteral("library"),
                                 localTime(9, 0, 0, 0, 7)};
    // Seven microseconds print as six fractional digits, .000007. With no microseconds, as at 42
    // ms above, only three digits appear.
    EXPECT_EQ(tidewell::debugLogLine(atMicros), QStringLiteral("[2026-03-05 09:00:00.000007] [library WARNING] late"));
}

TEST(DebugLogLine, ControlCharactersFromOutsideTextStayOnOneLine) {
    const ks::LogRecord malformed{ks::LogLevel::info,
                                  QStringLiteral("Received data malformed: a\r\nb\x1b[31mred\tc\u0085d\u2028e\\n") +
                                      QChar(u'\0') + QStringLiteral("f\x7f"),
                                  QStringLiteral("library"), localTime(14, 7, 9, 42, 0)};
    EXPECT_EQ(tidewell::debugLogLine(malformed),
              QStringLiteral("[2026-03-05 14:07:09.042] [library INFO] Received data malformed: "
                             "a\\r\\nb\\x1b[31mred\\tc\\x85d\\u2028e\\n\\x00f\\x7f"));
    // No raw newline remains, so this record stays on one line.
    EXPECT_EQ(tidewell::debugLogLine(malformed).count(u'\n'), 0);
}

TEST_F(Loggers, EveryLoggerWorksAtInfoAndDropsConfig) {
    // config and fine are below info, so these two calls produce nothing, while severe, warning
    // and info pass.
    tidewell::presentationLogger().config(QStringLiteral("Pressed New Scan"));
    tidewell::domainLogger().fine(QStringLiteral("fine detail"));
    tidewell::dataLogger().severe(QStringLiteral("column setting unreadable"));
    tidewell::libLogger().warning(QStringLiteral("device slow"));
    tidewell::applicationLogger().info(QStringLiteral("run done"));

    // Records arrive in call order, so the three kept lines match the three calls that passed.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("] [data SEVERE] column setting unreadable")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("] [library WARNING] device slow")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("] [application INFO] run done")));
}

TEST_F(Loggers, AskingTwiceGivesTheSameLoggersStillAtInfo) {
    EXPECT_EQ(&tidewell::libLogger(), &tidewell::libLogger());
    EXPECT_EQ(&tidewell::applicationLogger(), &tidewell::applicationLogger());
    // library and application carry info as their own level; presentation has no level of its own
    // and sits directly under root.
    EXPECT_EQ(tidewell::libLogger().ownLevel(), ks::LogLevel::info);
    EXPECT_EQ(tidewell::applicationLogger().ownLevel(), ks::LogLevel::info);
    EXPECT_EQ(tidewell::presentationLogger().ownLevel(), std::nullopt);
    EXPECT_EQ(tidewell::presentationLogger().parent(), &ks::Logger::root());
    EXPECT_EQ(tidewell::libLogger().fullName(), QStringLiteral("library"));
}

// What the program's start-up installs, seen where it writes: one info message per record that
// passes, nothing for a dropped record.
TEST_F(Loggers, TheDebugLogWriterPutsOneLinePerRecordOnQtsMessageOutputAndNoneForConfig) {
    testing_support::QtMessageCapture output;
    tidewell::presentationLogger().config(QStringLiteral("Pressed New Scan"));
    tidewell::dataLogger().severe(QStringLiteral("column setting unreadable"));
    tidewell::libLogger().warning(QStringLiteral("device slow"));
    // finest is also below info and, like config, leaves no message.
    tidewell::domainLogger().finest(QStringLiteral("finest detail"));
    tidewell::applicationLogger().info(QStringLiteral("run done"));

    // Matches the timestamp prefix: three fractional digits, optionally followed by three more for
    // microseconds.
    const QString time = QStringLiteral(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}(\d{3})?\] )");
    const QStringList expected{QStringLiteral("[data SEVERE] column setting unreadable"),
                               QStringLiteral("[library WARNING] device slow"),
                               QStringLiteral("[application INFO] run done")};
    ASSERT_EQ(output.messages.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const auto &[type, text] = output.messages[i];
        EXPECT_EQ(type, QtInfoMsg);
        const QRegularExpression line(QStringLiteral("^") + time + QRegularExpression::escape(expected[i]) +
                                      QStringLiteral("$"));
        EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
        // The text Qt receives is the same line that the root listener formatted.
        EXPECT_EQ(text, lines[std::size_t(i)]);
    }
}

} // namespace

/*
 * Launches the built program in a fresh home folder whose settings file sets the crash-report DSN
 * empty, and watches its standard error as it runs. It waits for both the crash-reporting-off log
 * line and a rendered-frame debug message, then kills the program. Extra environment variables
 * turn on the render loop's debug category and make each message start with its category, which is
 * what lets the frame text match. Afterwards the test checks the log line's timestamp format, that
 * no refusal was printed, and that a store file was created in the home's documents folder.
 */
#include "folder_snapshot.h"
#include "program_environment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

// Offscreen, a frame is rendered only for a window that is shown.
const QByteArray kFrameRendered = "qt.scenegraph.time.renderloop: Frame rendered";
// The leading "] " and the trailing newline tie the match to the end of the timestamp bracket and
// the end of the line.
const QByteArray kCrashReportingOff = "] [application INFO] Crash reporting is off: no DSN is set\n";

// Standard error of a running program, read as it comes until it holds every text or the
// program ends.
QByteArray readErrorsUntil(QProcess &program, const QList<QByteArray> &texts, std::chrono::seconds limit) {
    // waitForReadyRead waits on the current read channel, so this makes it wake on standard error
    // data.
    program.setReadChannel(QProcess::StandardError);
    QByteArray errors;
    // Checked against everything read so far, so a text split across two reads still counts.
    const auto holdsAll = [&] {
        return std::all_of(texts.begin(), texts.end(), [&](const QByteArray &text) { return errors.contains(text); });
    };
    const QDeadlineTimer deadline(limit);
    while (!holdsAll() && program.state() == QProcess::Running && !deadline.hasExpired()) {
        // Waits at most one second at a time, capped by what remains; with 400 ms left it waits
        // 400 ms, and it returns early when data arrives or the program ends.
        program.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)));
        errors += program.readAllStandardError();
    }
    return errors;
}

// The real program on a machine where it never ran: no store, and the crash-report DSN set empty.
TEST(FirstStartProgram, TellsOnTheDebugLogThatCrashReportingIsOffAndShowsTheWindow) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString settingsFolder = QDir(home.path()).filePath(QStringLiteral(".config/Kestrin"));
    ASSERT_TRUE(QDir().mkpath(settingsFolder));
    testing_support::writeFile(QDir(settingsFolder).filePath(QStringLiteral("Kestrin Tidewell.conf")),
                               "[General]\ncrashReportDsn=\n");
    QProcessEnvironment environment = testing_support::programEnvironment(home.path());
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop.debug=true"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
                       QStringLiteral("%{if-category}%{category}: %{endif}%{message}"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KS_TIDEWELL_APP), {});
    ASSERT_TRUE(program.waitForStarted(30000));
    const QByteArray errors = readErrorsUntil(program, {kCrashReportingOff, kFrameRendered}, std::chrono::seconds(90));
    // Read before the kill, so it records whether the program was still alive once the texts were
    // found or the limit ran out.
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(30000);

    EXPECT_TRUE(running) << "the program ended: " << errors.toStdString();
    // The timestamp has milliseconds and optionally three more digits; MultilineOption lets ^ and
    // $ match at each line of the output.
    const QRegularExpression debugLogLine(
        QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}(\d{3})?\] \[application INFO\] )"
                       R"(Crash reporting is off: no DSN is set$)"),
        QRegularExpression::MultilineOption);
    EXPECT_TRUE(debugLogLine.match(QString::fromUtf8(errors)).hasMatch()) << errors.toStdString();
    EXPECT_TRUE(errors.contains(kFrameRendered)) << errors.toStdString();
    EXPECT_FALSE(errors.contains("cannot start")) << errors.toStdString();
    // Even a first start with crash reporting off leaves a new store file in the documents folder.
    EXPECT_TRUE(
        QFileInfo::exists(QDir(home.path()).filePath(QStringLiteral("Documents/obx-v0.5/tidewell-store.sqlite3"))));
}

} // namespace

/*
 * Gives the named loggers and sets the library and application loggers to INFO on their first
 * read. Sets up hierarchical logging once, then formats each record that reaches the root and
 * writes it to the debug output.
 */
#include "loggers.h"

#include "ks_firmware_loader/src/text/control_escape.h"

#include <QDebug>

#include <ctime>

namespace tidewell {

namespace {

ks::Logger &loggerAtInfo(const QString &name) {
    ks::Logger &logger = ks::Logger::get(name);
    logger.setLevel(ks::LogLevel::info);
    return logger;
}

// Splits the time into whole seconds and microseconds. For example 12.034500 s gives .034 followed
// by 500, while 12.034000 s ends at .034. floor keeps the remainder non-negative for times before
// the epoch.
QString localTimeText(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(time.time_since_epoch());
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    const auto micros = (sinceEpoch - wholeSeconds).count();
    const std::time_t seconds = wholeSeconds.count();
    std::tm local{};
    localtime_r(&seconds, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    QString text = QString::fromLatin1(date) + u'.' + QStringLiteral("%1").arg(micros / 1000, 3, 10, QChar(u'0'));
    if (micros % 1000 != 0) {
        text += QStringLiteral("%1").arg(micros % 1000, 3, 10, QChar(u'0'));
    }
    return text;
}

} // namespace

ks::Logger &domainLogger() { return ks::Logger::get(QStringLiteral("domain")); }

ks::Logger &dataLogger() { return ks::Logger::get(QStringLiteral("data")); }

ks::Logger &libLogger() {
    // The static reference is initialised once, so the level is set only on the first call.
    static ks::Logger &logger = loggerAtInfo(QStringLiteral("library"));
    return logger;
}

ks::Logger &applicationLogger() {
    static ks::Logger &logger = loggerAtInfo(QStringLiteral("application"));
    return logger;
}

ks::Logger &presentationLogger() { return ks::Logger::get(QStringLiteral("presentation")); }

QString debugLogLine(const ks::LogRecord &record) {
    return QStringLiteral("[%1] [%2 %3] %4")
        .arg(localTimeText(record.time), record.loggerName, ks::logLevelName(record.level),
             ks::escapeControlCharacters(record.message));
}

void setUpLogging() {
    // A second call returns at once, so the root gets only one listener.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    ks::Logger::setHierarchicalLoggingEnabled(true);
    ks::Logger::root().setLevel(ks::LogLevel::info);
    // The subscription is static, so the listener stays for the whole run.
    static ks::Subscription debugLogWriter = ks::Logger::root().onRecord().listen(
        [](const ks::LogRecord &record) { qInfo().noquote() << debugLogLine(record); });
}

} // namespace tidewell

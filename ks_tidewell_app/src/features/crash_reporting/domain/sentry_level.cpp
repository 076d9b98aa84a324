/*
 * Maps severities to the service's level names, and log levels to service levels by threshold.
 */
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_level.h"

namespace tidewell {

QString sentryLevelName(SentryLevel level) {
    switch (level) {
    case SentryLevel::debug:
        return QStringLiteral("debug");
    case SentryLevel::info:
        return QStringLiteral("info");
    case SentryLevel::warning:
        return QStringLiteral("warning");
    case SentryLevel::error:
        return QStringLiteral("error");
    case SentryLevel::fatal:
        return QStringLiteral("fatal");
    }
    // Reached only by a value outside the five enumerators, such as one cast from an integer.
    return QStringLiteral("debug");
}

SentryLevel sentryLevelOf(ks::LogLevel level) {
    // Tests run from the highest threshold down, so a level between severe and shout becomes
    // error.
    if (level >= ks::LogLevel::shout) {
        return SentryLevel::fatal;
    }
    if (level >= ks::LogLevel::severe) {
        return SentryLevel::error;
    }
    if (level >= ks::LogLevel::warning) {
        return SentryLevel::warning;
    }
    if (level >= ks::LogLevel::info) {
        return SentryLevel::info;
    }
    return SentryLevel::debug;
}

} // namespace tidewell

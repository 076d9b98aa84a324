/*
 * Maps a log record to the service's two forms, copying time, message and level. The event carries
 * the logger name directly; the breadcrumb puts it, with the level name, into its data.
 */
#include "ks_tidewell_app/src/features/crash_reporting/domain/log_record_conversion.h"

#include "ks_firmware_loader/src/logging/log_level.h"

namespace tidewell {

namespace {
const QString kLogCategory = QStringLiteral("log");
const QString kDebugType = QStringLiteral("debug");
} // namespace

SentryEvent eventFromLogRecord(const ks::LogRecord &record) {
    SentryEvent event;
    event.timestamp = record.time;
    event.level = sentryLevelOf(record.level);
    event.logger = record.loggerName;
    event.message = record.message;
    return event;
}

SentryBreadcrumb breadcrumbFromLogRecord(const ks::LogRecord &record) {
    SentryBreadcrumb breadcrumb;
    breadcrumb.timestamp = record.time;
    breadcrumb.category = kLogCategory;
    breadcrumb.message = record.message;
    breadcrumb.level = sentryLevelOf(record.level);
    breadcrumb.type = kDebugType;
    breadcrumb.data = QJsonObject{{QStringLiteral("logger"), record.loggerName},
                                  {QStringLiteral("level"), ks::logLevelName(record.level)}};
    return breadcrumb;
}

} // namespace tidewell

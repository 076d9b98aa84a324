#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_breadcrumb.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_event.h"

#include "ks_firmware_loader/src/logging/log_record.h"

namespace tidewell {

// A log record as the crash-report service gets it: an event carrying the message, its level and
// its logger's name, or a breadcrumb of the category "log".
SentryEvent eventFromLogRecord(const ks::LogRecord &record);
SentryBreadcrumb breadcrumbFromLogRecord(const ks::LogRecord &record);

} // namespace tidewell

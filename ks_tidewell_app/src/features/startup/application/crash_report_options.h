#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_options.h"

#include <QString>

namespace tidewell {

// The application's crash-report set-up: every transaction sampled, no idle time-out for those
// that user interaction starts, records of the root logger at INFO and above as breadcrumbs and
// at SEVERE and above as events, and a before-send hook that hands each event on unchanged.
// Every other option keeps the client's default.
SentryOptions crashReportOptions(const QString &dsn);

} // namespace tidewell

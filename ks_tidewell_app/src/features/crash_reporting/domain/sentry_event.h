#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_breadcrumb.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_id.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_level.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_span_record.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace tidewell {

// An event for the crash-report service: a message, or a transaction when startTimestamp is set.
struct SentryEvent {
    SentryId eventId = SentryId::newId();
    SentryTime timestamp = std::chrono::system_clock::now();
    std::optional<SentryLevel> level;
    QString logger;
    QString message;
    QString release;
    std::vector<SentryBreadcrumb> breadcrumbs;
    // The span the event happened in; for a transaction, its own span.
    std::optional<SentrySpanRecord> trace;
    // Transactions only.
    QString transaction;
    std::optional<SentryTime> startTimestamp;
    std::vector<SentrySpanRecord> spans;

    bool isTransaction() const { return startTimestamp.has_value(); }
    QJsonObject toJson() const;
};

} // namespace tidewell

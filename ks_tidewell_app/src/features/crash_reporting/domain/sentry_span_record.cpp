/*
 * Writes a span record in two forms: as a trace context, and as a span entry that adds timestamps.
 * The parent, description and data are left out when they are absent or empty.
 */
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_span_record.h"

namespace tidewell {

QJsonObject SentrySpanRecord::toTraceContextJson() const {
    QJsonObject json{
        {QStringLiteral("trace_id"), traceId},
        {QStringLiteral("span_id"), spanId},
        {QStringLiteral("op"), operation},
        {QStringLiteral("status"), status},
    };
    if (parentSpanId) {
        json.insert(QStringLiteral("parent_span_id"), *parentSpanId);
    }
    if (description) {
        json.insert(QStringLiteral("description"), *description);
    }
    if (!data.isEmpty()) {
        json.insert(QStringLiteral("data"), data);
    }
    return json;
}

QJsonObject SentrySpanRecord::toSpanJson() const {
    QJsonObject json = toTraceContextJson();
    json.insert(QStringLiteral("start_timestamp"), sentryTimestamp(startTimestamp));
    // An open span has no end, so its entry then carries only start_timestamp.
    if (timestamp) {
        json.insert(QStringLiteral("timestamp"), sentryTimestamp(*timestamp));
    }
    return json;
}

} // namespace tidewell

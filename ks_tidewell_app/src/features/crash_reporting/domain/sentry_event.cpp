/*
 * Serializes an event to the service's JSON. toJson always writes the id, time, platform and sdk.
 * It adds level, logger, message, release, trace context and breadcrumbs only when they are set.
 * When startTimestamp is set, insertTransaction appends the transaction fields.
 */
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_event.h"

#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_sdk.h"

#include <QJsonArray>

namespace tidewell {

namespace {

const QString kPlatform = QStringLiteral("native");
// Transactions are named after the screen part the user touched.
const QString kTransactionSource = QStringLiteral("component");

void insertBreadcrumbs(QJsonObject &json, const std::vector<SentryBreadcrumb> &breadcrumbs) {
    // Without breadcrumbs there is no breadcrumbs key at all, not an empty list.
    if (breadcrumbs.empty()) {
        return;
    }
    QJsonArray values;
    for (const SentryBreadcrumb &breadcrumb : breadcrumbs) {
        values.append(breadcrumb.toJson());
    }
    json.insert(QStringLiteral("breadcrumbs"), QJsonObject{{QStringLiteral("values"), values}});
}

void insertTransaction(QJsonObject &json, const SentryEvent &event) {
    json.insert(QStringLiteral("type"), QStringLiteral("transaction"));
    json.insert(QStringLiteral("transaction"), event.transaction);
    json.insert(QStringLiteral("transaction_info"), QJsonObject{{QStringLiteral("source"), kTransactionSource}});
    // Only reached when isTransaction holds, so startTimestamp is set here.
    json.insert(QStringLiteral("start_timestamp"), sentryTimestamp(*event.startTimestamp));
    QJsonArray spans;
    for (const SentrySpanRecord &span : event.spans) {
        spans.append(span.toSpanJson());
    }
    // A transaction always carries a spans array, empty when no child spans were recorded.
    json.insert(QStringLiteral("spans"), spans);
}

} // namespace

QJsonObject SentryEvent::toJson() const {
    QJsonObject json{
        {QStringLiteral("event_id"), eventId.toString()},
        {QStringLiteral("timestamp"), sentryTimestamp(timestamp)},
        {QStringLiteral("platform"), kPlatform},
        {QStringLiteral("sdk"), sentrySdkJson()},
    };
    if (level) {
        json.insert(QStringLiteral("level"), sentryLevelName(*level));
    }
    if (!logger.isEmpty()) {
        json.insert(QStringLiteral("logger"), logger);
    }
    if (!message.isEmpty()) {
        // The message is nested under "formatted" rather than written as a plain string.
        json.insert(QStringLiteral("message"), QJsonObject{{QStringLiteral("formatted"), message}});
    }
    if (!release.isEmpty()) {
        json.insert(QStringLiteral("release"), release);
    }
    if (trace) {
        // The span's trace context goes under contexts.trace, linking the event to its span.
        json.insert(QStringLiteral("contexts"), QJsonObject{{QStringLiteral("trace"), trace->toTraceContextJson()}});
    }
    insertBreadcrumbs(json, breadcrumbs);
    if (isTransaction()) {
        insertTransaction(json, *this);
    }
    return json;
}

} // namespace tidewell

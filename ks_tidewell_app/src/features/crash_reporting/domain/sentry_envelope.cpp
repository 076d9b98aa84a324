/*
 * Builds envelopes holding one item each: an event, a transaction or user feedback, serialized as
 * compact JSON. It writes them in line form. First comes an envelope header with the id, send time
 * and sdk; then, per item, a header line and the payload, each ended by a newline.
 */
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_envelope.h"

#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_sdk.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tidewell {

namespace {

const QString kEventItem = QStringLiteral("event");
const QString kTransactionItem = QStringLiteral("transaction");
const QString kUserFeedbackItem = QStringLiteral("user_report");
const QString kJsonContentType = QStringLiteral("application/json");

// Compact output keeps each JSON object on a single line.
QByteArray compactJson(const QJsonObject &json) { return QJsonDocument(json).toJson(QJsonDocument::Compact); }

} // namespace

SentryEnvelope::SentryEnvelope(SentryId eventId, Item item) : eventId_(std::move(eventId)) {
    items_.push_back(std::move(item));
}

SentryEnvelope SentryEnvelope::forEvent(const SentryEvent &event) {
    const QString type = event.isTransaction() ? kTransactionItem : kEventItem;
    // An event with a start time goes out as a transaction item, otherwise as an event item.
    return SentryEnvelope(event.eventId, Item{type, compactJson(event.toJson())});
}

SentryEnvelope SentryEnvelope::forUserFeedback(const SentryUserFeedback &feedback) {
    return SentryEnvelope(feedback.eventId, Item{kUserFeedbackItem, compactJson(feedback.toJson())});
}

QByteArray SentryEnvelope::serialize(SentryTime sentAt) const {
    QByteArray bytes = compactJson(QJsonObject{
        {QStringLiteral("event_id"), eventId_.toString()},
        {QStringLiteral("sent_at"), sentryTimestamp(sentAt)},
        {QStringLiteral("sdk"), sentrySdkJson()},
    });
    bytes += '\n';
    for (const Item &item : items_) {
        bytes += compactJson(QJsonObject{
            {QStringLiteral("type"), item.type},
            {QStringLiteral("length"), item.payload.size()},
            {QStringLiteral("content_type"), kJsonContentType},
        });
        bytes += '\n';
        bytes += item.payload;
        bytes += '\n';
    }
    return bytes;
}

} // namespace tidewell

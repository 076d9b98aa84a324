/*
 * Runs a transaction. Construction makes a new trace id and root span, and every child shares that
 * trace. On finish, any child still open is closed, and then the whole transaction goes as one
 * event to onFinish. Child spans call back here to nest, so every span of the trace sits in one
 * flat list bounded by maxSpans.
 */
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_tracer.h"

#include "ks_tidewell_app/src/features/crash_reporting/domain/no_op_sentry_span.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_id.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_span.h"

namespace tidewell {

namespace {
const QString kDeadlineExceeded = QStringLiteral("deadline_exceeded");
} // namespace

SentryTracer::SentryTracer(QString name, QString operation, SentryTracerOptions options)
    : name_(std::move(name)), options_(std::move(options)) {
    record_.traceId = SentryId::newId().toString();
    record_.spanId = newSpanId();
    record_.operation = std::move(operation);
    record_.startTimestamp = std::chrono::system_clock::now();
}

std::shared_ptr<ISentrySpan> SentryTracer::startChild(const QString &operation,
                                                      const std::optional<QString> &description) {
    return startChildOf(record_.spanId, operation, description);
}

std::shared_ptr<ISentrySpan> SentryTracer::startChildOf(const QString &parentSpanId, const QString &operation,
                                                        const std::optional<QString> &description) {
    // Nested children count toward maxSpans too. Past that limit, or after finish, callers get the
    // NoOpSentrySpan instance, which is not part of the transaction.
    if (isFinished() || children_.size() >= options_.maxSpans) {
        return NoOpSentrySpan::instance();
    }
    SentrySpanRecord child;
    child.traceId = record_.traceId;
    child.spanId = newSpanId();
    child.parentSpanId = parentSpanId;
    child.operation = operation;
    child.description = description;
    child.startTimestamp = std::chrono::system_clock::now();
    // weak_from_this is empty unless a shared_ptr owns the tracer; in that case the child cannot
    // start children of its own.
    auto span = std::make_shared<SentrySpan>(std::move(child), weak_from_this());
    children_.push_back(span);
    return span;
}

void SentryTracer::setData(const QString &key, const QJsonValue &value) {
    if (!isFinished()) {
        record_.data.insert(key, value);
    }
}

void SentryTracer::finish() {
    if (isFinished()) {
        return;
    }
    // Set first, because it makes later finish calls, new children and setData do nothing, and
    // transactionEvent reads it.
    record_.timestamp = std::chrono::system_clock::now();
    for (const auto &child : children_) {
        // Children already finished ignore this and keep their own status and end time.
        child->finishWithStatus(kDeadlineExceeded);
    }
    if (options_.onFinish) {
        options_.onFinish(transactionEvent());
    }
}

SentryEvent SentryTracer::transactionEvent() const {
    SentryEvent event;
    event.timestamp = *record_.timestamp;
    event.transaction = name_;
    event.startTimestamp = record_.startTimestamp;
    event.trace = record_;
    event.spans.reserve(children_.size());
    for (const auto &child : children_) {
        event.spans.push_back(child->record());
    }
    return event;
}

} // namespace tidewell

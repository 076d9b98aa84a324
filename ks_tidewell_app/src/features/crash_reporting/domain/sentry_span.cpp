/*
 * Implements a child span that takes data until it is finished. Through its tracer, which it holds
 * by a weak pointer, it starts nested children under its own span id.
 */
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_span.h"

#include "ks_tidewell_app/src/features/crash_reporting/domain/no_op_sentry_span.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_tracer.h"

namespace tidewell {

SentrySpan::SentrySpan(SentrySpanRecord record, std::weak_ptr<SentryTracer> tracer)
    : record_(std::move(record)), tracer_(std::move(tracer)) {}

std::shared_ptr<ISentrySpan> SentrySpan::startChild(const QString &operation,
                                                    const std::optional<QString> &description) {
    const auto tracer = tracer_.lock();
    // If the tracer is gone or this span is finished, the NoOpSentrySpan instance comes back
    // instead of a new child.
    if (tracer == nullptr || isFinished()) {
        return NoOpSentrySpan::instance();
    }
    return tracer->startChildOf(record_.spanId, operation, description);
}

void SentrySpan::setData(const QString &key, const QJsonValue &value) {
    if (!isFinished()) {
        record_.data.insert(key, value);
    }
}

void SentrySpan::finish() { finishWithStatus(record_.status); }

void SentrySpan::finishWithStatus(const QString &status) {
    // The first finish wins, so a status set when the transaction ended survives a later finish
    // call.
    if (isFinished()) {
        return;
    }
    record_.status = status;
    record_.timestamp = std::chrono::system_clock::now();
}

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/domain/isentry_span.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_span_record.h"

#include <memory>

namespace tidewell {

class SentryTracer;

// A child span of a transaction; it is sent with the transaction when that finishes.
class SentrySpan : public ISentrySpan, public std::enable_shared_from_this<SentrySpan> {
public:
    SentrySpan(SentrySpanRecord record, std::weak_ptr<SentryTracer> tracer);

    std::shared_ptr<ISentrySpan> startChild(const QString &operation,
                                            const std::optional<QString> &description) override;
    void setData(const QString &key, const QJsonValue &value) override;
    void finish() override;
    bool isFinished() const override { return record_.timestamp.has_value(); }

    // Ends the span with that status, as its transaction does with spans still open at its end.
    void finishWithStatus(const QString &status);
    const SentrySpanRecord &record() const { return record_; }

private:
    SentrySpanRecord record_;
    std::weak_ptr<SentryTracer> tracer_;
};

} // namespace tidewell

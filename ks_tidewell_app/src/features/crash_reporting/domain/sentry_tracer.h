#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/domain/isentry_span.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_event.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_span_record.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace tidewell {

class SentrySpan;

struct SentryTracerOptions {
    // Children past this many do nothing, so a long-open transaction stays bounded.
    std::size_t maxSpans = 1000;
    // Gets the finished transaction.
    std::function<void(SentryEvent)> onFinish;
};

// A transaction: the root span of a trace, sent with its children when it finishes.
class SentryTracer : public ISentrySpan, public std::enable_shared_from_this<SentryTracer> {
public:
    SentryTracer(QString name, QString operation, SentryTracerOptions options);

    std::shared_ptr<ISentrySpan> startChild(const QString &operation,
                                            const std::optional<QString> &description) override;
    void setData(const QString &key, const QJsonValue &value) override;
    // Children still open end as "deadline_exceeded"; finishing them later changes nothing.
    void finish() override;
    bool isFinished() const override { return record_.timestamp.has_value(); }

    const QString &name() const { return name_; }
    // The transaction's own span, for events that happen inside it.
    const SentrySpanRecord &record() const { return record_; }

    std::shared_ptr<ISentrySpan> startChildOf(const QString &parentSpanId, const QString &operation,
                                              const std::optional<QString> &description);

private:
    SentryEvent transactionEvent() const;

    QString name_;
    SentrySpanRecord record_;
    SentryTracerOptions options_;
    std::vector<std::shared_ptr<SentrySpan>> children_;
};

} // namespace tidewell

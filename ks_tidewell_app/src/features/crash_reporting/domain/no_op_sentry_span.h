/*
 * Declares a span that accepts every call and keeps nothing.
 */
#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/domain/isentry_span.h"

#include <memory>

namespace tidewell {

// A span that records nothing; its children are itself.
class NoOpSentrySpan : public ISentrySpan, public std::enable_shared_from_this<NoOpSentrySpan> {
public:
    // One process-wide span. It must live in a shared_ptr for shared_from_this in startChild to
    // work.
    static std::shared_ptr<NoOpSentrySpan> instance();

    std::shared_ptr<ISentrySpan> startChild(const QString &operation,
                                            const std::optional<QString> &description) override;
    void setData(const QString &, const QJsonValue &) override {}
    void finish() override {}
    // Never reports finished, even after finish is called.
    bool isFinished() const override { return false; }
};

} // namespace tidewell

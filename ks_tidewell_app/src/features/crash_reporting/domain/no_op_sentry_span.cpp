/*
 * Supplies one shared do-nothing span. Asking it for a child returns the same object, so spans
 * chained from it stay no-ops.
 */
#include "ks_tidewell_app/src/features/crash_reporting/domain/no_op_sentry_span.h"

namespace tidewell {

std::shared_ptr<NoOpSentrySpan> NoOpSentrySpan::instance() {
    static const std::shared_ptr<NoOpSentrySpan> span = std::make_shared<NoOpSentrySpan>();
    return span;
}

std::shared_ptr<ISentrySpan> NoOpSentrySpan::startChild(const QString &, const std::optional<QString> &) {
    return shared_from_this();
}

} // namespace tidewell

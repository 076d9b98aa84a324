#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/domain/isentry_span.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_breadcrumb.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_event.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_id.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_level.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_options.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_user_feedback.h"

#include "ks_firmware_loader/src/async/subscription.h"
#include "ks_firmware_loader/src/logging/log_record.h"

#include <QCoro/QCoroTask>

#include <deque>
#include <memory>

namespace tidewell {

class EnvelopeSender;
class SentryTracer;

// The client of the crash-report service. No capture fails or blocks: captures are queued and
// sent in the background, and a disabled client (no DSN) answers every call without sending
// anything. Only the delivery of user feedback is awaited, since the user waits for its outcome.
class SentryClient : public std::enable_shared_from_this<SentryClient> {
public:
    static std::shared_ptr<SentryClient> disabled();
    // An empty DSN gives a disabled client; a malformed one fails with ArgumentError (whose
    // message never holds the key).
    static std::shared_ptr<SentryClient> create(SentryOptions options);

    ~SentryClient();

    bool isEnabled() const { return sender_ != nullptr; }
    const SentryOptions &options() const { return options_; }
    // Envelopes waiting or on their way to the service.
    std::size_t unsentCount() const;

    // The id of the queued event, or the empty id when the client is disabled or the capture failed.
    SentryId captureEvent(SentryEvent event);
    SentryId captureMessage(const QString &message, SentryLevel level);
    // Sends the feedback at once and completes when the service has taken it. Fails with
    // ks::Exception when the client is disabled, the feedback has the empty id (the service could
    // not tie it to anything), or the service refused it, could not be reached or did not answer
    // in time (at most EnvelopeSender::kLongestDeliveryWait).
    QCoro::Task<> deliverUserFeedback(SentryUserFeedback feedback);
    void addBreadcrumb(SentryBreadcrumb breadcrumb);

    // The open transaction bound to the scope, or none.
    std::shared_ptr<ISentrySpan> currentSpan() const;
    // Opens a transaction and binds it; one bound before and still open is finished first. None
    // when the client is disabled, tracing is off or the transaction is not sampled.
    std::shared_ptr<ISentrySpan> startTransaction(const QString &name, const QString &operation);

    SentryClient(const SentryClient &) = delete;
    SentryClient &operator=(const SentryClient &) = delete;

private:
    SentryClient(SentryOptions options, std::unique_ptr<EnvelopeSender> sender);

    void forwardLogs();
    void onLogRecord(const ks::LogRecord &record);
    bool sampled() const;
    SentryEvent prepared(SentryEvent event) const;

    SentryOptions options_;
    std::unique_ptr<EnvelopeSender> sender_;
    std::deque<SentryBreadcrumb> breadcrumbs_;
    std::shared_ptr<SentryTracer> transaction_;
    // Last, so it stops delivering records before anything else goes.
    ks::Subscription logSubscription_;
};

} // namespace tidewell

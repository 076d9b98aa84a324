/*
 * Implements the crash-report client: an event gets the release, the breadcrumbs and the open
 * trace, passes the beforeSend hook, and is serialized into an envelope for the EnvelopeSender. A
 * client without a sender is disabled and returns the empty id or does nothing. create parses the
 * DSN, builds the sender from it and the options, then subscribes to log records when forwarding
 * is configured, turning each record into an event, a breadcrumb or both by its level. Finished
 * transactions are captured as events through a weak reference to the client.
 */
#include "ks_tidewell_app/src/features/crash_reporting/application/sentry_client.h"

#include "ks_tidewell_app/src/features/crash_reporting/data/envelope_sender.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/log_record_conversion.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_dsn.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_envelope.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_tracer.h"

#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <QRandomGenerator>

namespace tidewell {

namespace {

// Copies the DSN's envelope URL and auth header and the options' queue limit, timeout, warning
// interval and logger into the sender's options.
std::unique_ptr<EnvelopeSender> senderFor(const SentryDsn &dsn, const SentryOptions &options) {
    EnvelopeSenderOptions senderOptions;
    senderOptions.url = dsn.envelopeUrl();
    senderOptions.authHeader = dsn.authHeader();
    senderOptions.maxWaiting = options.maxQueuedEnvelopes;
    senderOptions.sendTimeout = options.sendTimeout;
    senderOptions.failureWarningInterval = options.failureWarningInterval;
    senderOptions.logger = options.logger;
    return std::make_unique<EnvelopeSender>(senderOptions);
}

} // namespace

SentryClient::SentryClient(SentryOptions options, std::unique_ptr<EnvelopeSender> sender)
    : options_(std::move(options)), sender_(std::move(sender)) {}

SentryClient::~SentryClient() = default;

std::shared_ptr<SentryClient> SentryClient::disabled() {
    // The null sender is what makes this client disabled.
    return std::shared_ptr<SentryClient>(new SentryClient(SentryOptions{}, nullptr));
}

std::shared_ptr<SentryClient> SentryClient::create(SentryOptions options) {
    if (options.dsn.trimmed().isEmpty()) {
        return disabled();
    }
    // parse throws on a malformed DSN, before any sender or subscription exists.
    const SentryDsn dsn = SentryDsn::parse(options.dsn);
    auto sender = senderFor(dsn, options);
    std::shared_ptr<SentryClient> client(new SentryClient(std::move(options), std::move(sender)));
    client->forwardLogs();
    return client;
}

void SentryClient::forwardLogs() {
    if (!options_.logForwarding) {
        return;
    }
    // The subscription is a member, so the listener never outlives the client.
    logSubscription_ = options_.logForwarding->logger->onRecord().listen(
        [this](const ks::LogRecord &record) { onLogRecord(record); });
}

void SentryClient::onLogRecord(const ks::LogRecord &record) {
    // The event goes first, so it does not carry itself as its own breadcrumb.
    if (record.level >= options_.logForwarding->eventLevel) {
        captureEvent(eventFromLogRecord(record));
    }
    // A record at or above both levels becomes an event and then also a breadcrumb for later
    // events.
    if (record.level >= options_.logForwarding->breadcrumbLevel) {
        addBreadcrumb(breadcrumbFromLogRecord(record));
    }
}

SentryEvent SentryClient::prepared(SentryEvent event) const {
    event.release = options_.release;
    // Transactions get only the release: no breadcrumbs and no trace.
    if (event.isTransaction()) {
        return event;
    }
    event.breadcrumbs.assign(breadcrumbs_.begin(), breadcrumbs_.end());
    // An event's own trace wins; otherwise the record of the open bound transaction is attached.
    if (!event.trace && transaction_ != nullptr && !transaction_->isFinished()) {
        event.trace = transaction_->record();
    }
    return event;
}

// Zero for a disabled client, which has no sender to ask.
std::size_t SentryClient::unsentCount() const { return isEnabled() ? sender_->unsentCount() : 0; }

SentryId SentryClient::captureEvent(SentryEvent event) {
    if (!isEnabled()) {
        return SentryId::empty();
    }
    try {
        SentryEvent outgoing = prepared(std::move(event));
        if (options_.beforeSend) {
            // beforeSend sees the prepared event; its result is what is sent and whose id is
            // returned.
            outgoing = options_.beforeSend(outgoing);
        }
        const SentryEnvelope envelope = SentryEnvelope::forEvent(outgoing);
        sender_->send(envelope.serialize(std::chrono::system_clock::now()));
        return outgoing.eventId;
    } catch (...) {
        // WARNING at most: a SEVERE line here would be captured again.
        options_.logger->warning(QStringLiteral("Crash report not captured: ") + ks::errorText(std::current_exception()));
        return SentryId::empty();
    }
}

SentryId SentryClient::captureMessage(const QString &message, SentryLevel level) {
    SentryEvent event;
    event.message = message;
    event.level = level;
    return captureEvent(std::move(event));
}

QCoro::Task<> SentryClient::deliverUserFeedback(SentryUserFeedback feedback) {
    if (!isEnabled()) {
        throw ks::Exception(QStringLiteral("crash reporting is off"));
    }
    if (feedback.eventId.isEmpty()) {
        throw ks::Exception(QStringLiteral("the feedback has no event id"));
    }
    const SentryEnvelope envelope = SentryEnvelope::forUserFeedback(feedback);
    // A client closed meanwhile drops its sender, which fails the wait.
    auto delivering = sender_->deliver(envelope.serialize(std::chrono::system_clock::now()));
    co_await std::move(delivering);
}

void SentryClient::addBreadcrumb(SentryBreadcrumb breadcrumb) {
    // A limit of zero turns breadcrumbs off entirely.
    if (!isEnabled() || options_.maxBreadcrumbs == 0) {
        return;
    }
    breadcrumbs_.push_back(std::move(breadcrumb));
    // The oldest go first: with a limit of 3, adding a fourth drops the first one added.
    while (breadcrumbs_.size() > options_.maxBreadcrumbs) {
        breadcrumbs_.pop_front();
    }
}

std::shared_ptr<ISentrySpan> SentryClient::currentSpan() const {
    if (transaction_ == nullptr || transaction_->isFinished()) {
        return nullptr;
    }
    return transaction_;
}

bool SentryClient::sampled() const {
    // An unset rate turns tracing off; generateDouble lies in [0,1), so a rate of 0.25 samples
    // about a quarter of calls and 1.0 samples every one.
    return options_.tracesSampleRate && QRandomGenerator::global()->generateDouble() < *options_.tracesSampleRate;
}

std::shared_ptr<ISentrySpan> SentryClient::startTransaction(const QString &name, const QString &operation) {
    if (!isEnabled() || !sampled()) {
        return nullptr;
    }
    if (transaction_ != nullptr) {
        transaction_->finish();
    }
    SentryTracerOptions tracerOptions;
    tracerOptions.maxSpans = options_.maxSpans;
    // The weak reference keeps the tracer from holding the client alive; a transaction that
    // finishes after the client is gone is dropped.
    tracerOptions.onFinish = [client = weak_from_this()](SentryEvent transaction) {
        if (const auto alive = client.lock()) {
            alive->captureEvent(std::move(transaction));
        }
    };
    transaction_ = std::make_shared<SentryTracer>(name, operation, std::move(tracerOptions));
    return transaction_;
}

} // namespace tidewell

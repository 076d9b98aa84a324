/*
 * Posts gzipped envelopes along two paths that share one network manager. send queues into
 * waiting_ and drops the oldest past maxWaiting. startNext keeps at most one queued post in
 * flight, and onFinished chains the next one; failures on this path are only logged, rate-limited.
 * deliver posts at once and returns a task. onDelivered finds that task's reply in deliveries_ and
 * completes the task from the reply's status. The destructor aborts the replies still running and
 * fails every pending delivery.
 */
#include "ks_tidewell_app/src/features/crash_reporting/data/envelope_sender.h"

#include "ks_tidewell_app/src/features/crash_reporting/data/gzip.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace tidewell {

namespace {

const QByteArray kEnvelopeContentType = QByteArrayLiteral("application/x-sentry-envelope");
const QByteArray kGzip = QByteArrayLiteral("gzip");
const QByteArray kAuthHeaderName = QByteArrayLiteral("X-Sentry-Auth");
constexpr int kFirstSuccessStatus = 200;
constexpr int kFirstFailureStatus = 300;

const QString kClosedText = QStringLiteral("the crash-report client was closed");

// A cancel means the abort timer fired. A present status means the service answered outside 2xx,
// so a 503 gives "the service answered HTTP 503". Otherwise Qt's transport error text is used.
QString failureText(QNetworkReply *reply, std::chrono::milliseconds timeout) {
    // A time-out is the only thing that cancels a send still watched.
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        return QStringLiteral("no answer within %1 ms").arg(timeout.count());
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        return QStringLiteral("the service answered HTTP %1").arg(status.toInt());
    }
    // The URL holds no key (that travels in a header only), so the error text may be logged.
    return reply->errorString();
}

// Both must hold: no transport error and a status in [200, 300). A missing status reads as 0 and
// fails.
bool succeeded(QNetworkReply *reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->error() == QNetworkReply::NoError && status >= kFirstSuccessStatus &&
           status < kFirstFailureStatus;
}

} // namespace

EnvelopeSender::EnvelopeSender(EnvelopeSenderOptions options)
    : options_(std::move(options)), manager_(std::make_unique<QNetworkAccessManager>()),
      failureWarning_(*options_.logger, options_.failureWarningInterval) {}

EnvelopeSender::~EnvelopeSender() {
    if (inFlight_ != nullptr) {
        // Dropped at exit: nothing is flushed, and no finish handler may run on a dying sender.
        QObject::disconnect(inFlight_, nullptr, nullptr, nullptr);
        inFlight_->abort();
    }
    for (Delivery &delivery : deliveries_) {
        if (!delivery.first.isNull()) {
            QObject::disconnect(delivery.first, nullptr, nullptr, nullptr);
            delivery.first->abort();
        }
        // Each pending deliver task fails with the closed text instead of waiting on a reply that
        // will never finish.
        delivery.second.completeError(std::make_exception_ptr(ks::Exception(kClosedText)));
    }
}

void EnvelopeSender::send(QByteArray envelope) {
    waiting_.push_back(std::move(envelope));
    // With maxWaiting 0, the envelope just pushed is dropped at once.
    while (waiting_.size() > options_.maxWaiting) {
        waiting_.pop_front();
        failureWarning_.warn(QStringLiteral("Crash reports dropped: more than %1 waiting to be sent")
                                 .arg(options_.maxWaiting));
    }
    startNext();
}

QCoro::Task<> EnvelopeSender::deliver(QByteArray envelope) {
    // A 30000 ms send time-out is capped to 15000 ms, while 5000 ms stays 5000 ms. The same limit
    // feeds both the transfer time-out and the hard abort timer.
    const std::chrono::milliseconds limit = std::min(options_.sendTimeout, kLongestDeliveryWait);
    const QByteArray body = gzipCompress(envelope);
    QNetworkReply *reply = post(body, limit);
    const ks::Completer<> answered;
    deliveries_.emplace_back(reply, answered);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, limit] { onDelivered(reply, limit); });
    // The transfer time-out restarts with every byte; this one ends the wait however the service trickles.
    QTimer::singleShot(limit, reply, [reply] { reply->abort(); });
    // Nothing of the sender is touched after this: it may be gone when the answer comes.
    co_await answered;
}

void EnvelopeSender::onDelivered(QNetworkReply *reply, std::chrono::milliseconds limit) {
    reply->deleteLater();
    const auto delivery = std::find_if(deliveries_.begin(), deliveries_.end(),
                                       [reply](const Delivery &each) { return each.first == reply; });
    if (delivery == deliveries_.end()) {
        return;
    }
    ks::Completer<> answered = delivery->second;
    // The entry is erased before completing, so unsentCount no longer counts this delivery.
    deliveries_.erase(delivery);
    if (succeeded(reply)) {
        answered.complete();
    } else {
        answered.completeError(std::make_exception_ptr(ks::Exception(failureText(reply, limit))));
    }
}

void EnvelopeSender::startNext() {
    // Loops so that an envelope whose compression throws is skipped and the next is tried. The
    // loop stops once a post is in flight.
    while (inFlight_ == nullptr && !waiting_.empty()) {
        const QByteArray envelope = std::move(waiting_.front());
        waiting_.pop_front();
        try {
            // Queued posts use the full send time-out, with neither the 15-second cap nor the
            // abort timer.
            inFlight_ = post(gzipCompress(envelope), options_.sendTimeout);
        } catch (const ks::StateError &error) {
            // Runs inside a network signal too, so nothing may escape.
            failureWarning_.warn(QStringLiteral("Crash report not sent: ") + error.toString());
            continue;
        }
        QNetworkReply *reply = inFlight_;
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] { onFinished(reply); });
    }
}

QNetworkReply *EnvelopeSender::post(const QByteArray &body, std::chrono::milliseconds timeout) {
    QNetworkRequest request(options_.url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, kEnvelopeContentType);
    request.setRawHeader(QByteArrayLiteral("Content-Encoding"), kGzip);
    request.setRawHeader(kAuthHeaderName, options_.authHeader);
    // A 3xx answer is not followed and, being outside [200, 300), counts as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    return manager_->post(request, body);
}

void EnvelopeSender::onFinished(QNetworkReply *reply) {
    inFlight_ = nullptr;
    reply->deleteLater();
    if (!succeeded(reply)) {
        failureWarning_.warn(QStringLiteral("Crash report not sent: ") + failureText(reply, options_.sendTimeout));
    }
    startNext();
}

} // namespace tidewell

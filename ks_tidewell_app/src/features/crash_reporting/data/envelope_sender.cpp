#include "ks_tidewell_app/src/features/crash_reporting/data/envelope_sender.h"

#include "ks_tidewell_app/src/features/crash_reporting/data/gzip.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tidewell {

namespace {

const QByteArray kEnvelopeContentType = QByteArrayLiteral("application/x-sentry-envelope");
const QByteArray kGzip = QByteArrayLiteral("gzip");
const QByteArray kAuthHeaderName = QByteArrayLiteral("X-Sentry-Auth");
constexpr int kFirstSuccessStatus = 200;
constexpr int kFirstFailureStatus = 300;

QString failureText(QNetworkReply *reply, std::chrono::milliseconds sendTimeout) {
    // The transfer time-out is the only thing that cancels a send still watched.
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        return QStringLiteral("no answer within %1 ms").arg(sendTimeout.count());
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        return QStringLiteral("the service answered HTTP %1").arg(status.toInt());
    }
    // The URL holds no key (that travels in a header only), so the error text may be logged.
    return reply->errorString();
}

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
    for (const SentWait &wait : sentWaits_) {
        wait.second->complete();
    }
}

QCoro::Task<> EnvelopeSender::sent() {
    if (settled_ >= handedOver_) {
        co_return;
    }
    auto done = std::make_shared<ks::Completer<>>();
    sentWaits_.emplace_back(handedOver_, done);
    // Nothing of the sender is touched after this: it may be gone when the wait ends.
    co_await *done;
}

void EnvelopeSender::settleOne() {
    ++settled_;
    std::erase_if(sentWaits_, [this](const SentWait &wait) {
        if (wait.first > settled_) {
            return false;
        }
        wait.second->complete();
        return true;
    });
}

void EnvelopeSender::send(QByteArray envelope) {
    ++handedOver_;
    waiting_.push_back(std::move(envelope));
    while (waiting_.size() > options_.maxWaiting) {
        waiting_.pop_front();
        settleOne();
        failureWarning_.warn(QStringLiteral("Crash reports dropped: more than %1 waiting to be sent")
                                 .arg(options_.maxWaiting));
    }
    startNext();
}

void EnvelopeSender::startNext() {
    while (inFlight_ == nullptr && !waiting_.empty()) {
        const QByteArray envelope = std::move(waiting_.front());
        waiting_.pop_front();
        try {
            post(gzipCompress(envelope));
        } catch (const ks::StateError &error) {
            // Runs inside a network signal too, so nothing may escape.
            failureWarning_.warn(QStringLiteral("Crash report not sent: ") + error.toString());
            settleOne();
        }
    }
}

void EnvelopeSender::post(const QByteArray &body) {
    QNetworkRequest request(options_.url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, kEnvelopeContentType);
    request.setRawHeader(QByteArrayLiteral("Content-Encoding"), kGzip);
    request.setRawHeader(kAuthHeaderName, options_.authHeader);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(options_.sendTimeout.count()));
    inFlight_ = manager_->post(request, body);
    QNetworkReply *reply = inFlight_;
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] { onFinished(reply); });
}

void EnvelopeSender::onFinished(QNetworkReply *reply) {
    inFlight_ = nullptr;
    reply->deleteLater();
    if (!succeeded(reply)) {
        failureWarning_.warn(QStringLiteral("Crash report not sent: ") + failureText(reply, options_.sendTimeout));
    }
    settleOne();
    startNext();
}

} // namespace tidewell

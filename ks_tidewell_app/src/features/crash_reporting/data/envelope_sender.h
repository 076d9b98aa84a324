#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/data/rate_limited_warning.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/logging/logger.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace tidewell {

struct EnvelopeSenderOptions {
    QUrl url;
    // The X-Sentry-Auth value; it holds the DSN's key and is sent, never logged.
    QByteArray authHeader;
    std::size_t maxWaiting = 30;
    std::chrono::milliseconds sendTimeout{30000};
    std::chrono::milliseconds failureWarningInterval{60000};
    ks::Logger *logger = &ks::Logger::silent();
};

// Posts envelopes gzipped, one at a time and in order, without ever blocking the event loop.
// Past maxWaiting waiting envelopes the oldest is dropped. A failed send is dropped, not retried,
// and logged at WARNING at most once per interval. Whatever still waits when the sender is
// destroyed is dropped.
class EnvelopeSender {
public:
    // The longest a caller waits for a delivery, however long the send time-out is.
    static constexpr std::chrono::milliseconds kLongestDeliveryWait{15000};

    explicit EnvelopeSender(EnvelopeSenderOptions options);
    ~EnvelopeSender();

    void send(QByteArray envelope);
    // Posts the envelope at once, beside the queue, and completes when the service has taken it
    // (a 2xx answer). Fails with ks::Exception when it refused it, could not be reached, did not
    // answer within the send time-out (at most kLongestDeliveryWait), or the sender was destroyed.
    QCoro::Task<> deliver(QByteArray envelope);
    // Envelopes waiting or on their way, deliveries included.
    std::size_t unsentCount() const {
        return waiting_.size() + (inFlight_ != nullptr ? 1 : 0) + deliveries_.size();
    }

    EnvelopeSender(const EnvelopeSender &) = delete;
    EnvelopeSender &operator=(const EnvelopeSender &) = delete;

private:
    using Delivery = std::pair<QPointer<QNetworkReply>, ks::Completer<>>;

    void startNext();
    QNetworkReply *post(const QByteArray &body, std::chrono::milliseconds timeout);
    void onFinished(QNetworkReply *reply);
    void onDelivered(QNetworkReply *reply, std::chrono::milliseconds limit);

    EnvelopeSenderOptions options_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::deque<QByteArray> waiting_;
    QNetworkReply *inFlight_ = nullptr;
    std::vector<Delivery> deliveries_;
    RateLimitedWarning failureWarning_;
};

} // namespace tidewell

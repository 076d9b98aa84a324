#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/data/rate_limited_warning.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/logging/logger.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <cstddef>
#include <cstdint>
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
    explicit EnvelopeSender(EnvelopeSenderOptions options);
    ~EnvelopeSender();

    void send(QByteArray envelope);
    // Envelopes waiting or on their way.
    std::size_t unsentCount() const { return waiting_.size() + (inFlight_ != nullptr ? 1 : 0); }
    // Completes once every envelope handed over before the call has left: sent, failed or
    // dropped (also when the sender is destroyed first). Never fails.
    QCoro::Task<> sent();

    EnvelopeSender(const EnvelopeSender &) = delete;
    EnvelopeSender &operator=(const EnvelopeSender &) = delete;

private:
    void startNext();
    void post(const QByteArray &body);
    void onFinished(QNetworkReply *reply);
    // One more envelope has left; wakes the waits it ends.
    void settleOne();

    using SentWait = std::pair<std::uint64_t, std::shared_ptr<ks::Completer<>>>;

    EnvelopeSenderOptions options_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::deque<QByteArray> waiting_;
    QNetworkReply *inFlight_ = nullptr;
    RateLimitedWarning failureWarning_;
    std::uint64_t handedOver_ = 0;
    std::uint64_t settled_ = 0;
    std::vector<SentWait> sentWaits_;
};

} // namespace tidewell

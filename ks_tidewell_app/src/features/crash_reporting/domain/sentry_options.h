#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_event.h"

#include "ks_firmware_loader/src/logging/log_level.h"
#include "ks_firmware_loader/src/logging/logger.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace tidewell {

// Hands an event (a transaction included) on before it is sent.
using SentryBeforeSend = std::function<SentryEvent(const SentryEvent &)>;

// Records of the logger at or above these levels reach the service.
struct SentryLogForwarding {
    ks::Logger *logger = &ks::Logger::root();
    ks::LogLevel breadcrumbLevel = ks::LogLevel::info;
    ks::LogLevel eventLevel = ks::LogLevel::severe;
};

// The crash-report client's options; the defaults are the client's own.
struct SentryOptions {
    static constexpr std::chrono::milliseconds kDefaultIdleTimeout{3000};
    static constexpr std::size_t kDefaultMaxBreadcrumbs = 100;
    static constexpr std::size_t kDefaultMaxQueuedEnvelopes = 30;
    static constexpr std::size_t kDefaultMaxSpans = 1000;
    static constexpr std::chrono::milliseconds kDefaultSendTimeout{30000};
    static constexpr std::chrono::milliseconds kDefaultFailureWarningInterval{60000};

    // Empty: the client is disabled.
    QString dsn;
    // None: no transactions at all.
    std::optional<double> tracesSampleRate;
    // None: transactions started by user interaction stay open until the next interaction elsewhere.
    std::optional<std::chrono::milliseconds> idleTimeout = kDefaultIdleTimeout;
    std::optional<SentryLogForwarding> logForwarding;
    SentryBeforeSend beforeSend;
    QString release;
    std::size_t maxBreadcrumbs = kDefaultMaxBreadcrumbs;
    // Past this many waiting envelopes the oldest is dropped.
    std::size_t maxQueuedEnvelopes = kDefaultMaxQueuedEnvelopes;
    std::size_t maxSpans = kDefaultMaxSpans;
    std::chrono::milliseconds sendTimeout = kDefaultSendTimeout;
    // A failed send is logged at WARNING at most once per interval, never at SEVERE.
    std::chrono::milliseconds failureWarningInterval = kDefaultFailureWarningInterval;
    // Where the client tells about itself; never gets the DSN's key.
    ks::Logger *logger = &ks::Logger::silent();
};

} // namespace tidewell

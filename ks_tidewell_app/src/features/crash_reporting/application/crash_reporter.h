#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/application/sentry_client.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_options.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace tidewell {

// The process-wide crash-report client, as every part of the application reaches it.
class CrashReporter {
public:
    // Sets the client up from the options, then calls runner, which starts the user interface.
    // An empty DSN leaves the client disabled; a malformed one or a failed set-up does too, with
    // one WARNING on the options' logger, and the runner is still called.
    static QCoro::Task<> init(SentryOptions options, std::function<void()> runner);
    // A disabled client until init has run.
    static std::shared_ptr<SentryClient> client();
    // Drops the client and whatever it has not sent yet; nothing is flushed.
    static void close();
};

} // namespace tidewell

/*
 * Keeps one process-wide crash-report client in a function-local static: init sets it, client
 * hands it out, close drops it.
 */
#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"

#include "ks_firmware_loader/src/async/error_text.h"

namespace tidewell {

namespace {

std::shared_ptr<SentryClient> &installed() {
    static std::shared_ptr<SentryClient> client;
    return client;
}

// An empty DSN is only logged here, as create returns a disabled client for it; any exception from
// create yields a disabled client and one warning.
std::shared_ptr<SentryClient> clientFor(SentryOptions options) {
    ks::Logger &logger = *options.logger;
    if (options.dsn.trimmed().isEmpty()) {
        logger.info(QStringLiteral("Crash reporting is off: no DSN is set"));
    }
    try {
        return SentryClient::create(std::move(options));
    } catch (...) {
        logger.warning(QStringLiteral("Crash reporting is off: ") + ks::errorText(std::current_exception()));
        return SentryClient::disabled();
    }
}

} // namespace

QCoro::Task<> CrashReporter::init(SentryOptions options, std::function<void()> runner) {
    installed() = clientFor(std::move(options));
    runner();
    co_return;
}

std::shared_ptr<SentryClient> CrashReporter::client() {
    // Before init or after close a disabled client is installed, so callers never get null.
    if (installed() == nullptr) {
        installed() = SentryClient::disabled();
    }
    return installed();
}

void CrashReporter::close() { installed().reset(); }

} // namespace tidewell

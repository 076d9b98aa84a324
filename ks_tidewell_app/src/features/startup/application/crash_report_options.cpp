/*
 * Builds the application's crash-report options from a DSN.
 */
#include "ks_tidewell_app/src/features/startup/application/crash_report_options.h"

#include "ks_tidewell_app/src/utils/loggers.h"

namespace tidewell {

namespace {
// A sample rate of 1.0 keeps every transaction.
constexpr double kEveryTransaction = 1.0;
} // namespace

SentryOptions crashReportOptions(const QString &dsn) {
    SentryOptions options;
    options.dsn = dsn;
    options.tracesSampleRate = kEveryTransaction;
    options.idleTimeout = std::nullopt;
    // Breadcrumbs start at INFO and events at SEVERE, both taken from the root logger's records.
    options.logForwarding = SentryLogForwarding{&ks::Logger::root(), ks::LogLevel::info, ks::LogLevel::severe};
    // Returns a copy of each event, so no event is dropped or changed.
    options.beforeSend = [](const SentryEvent &event) { return SentryEvent(event); };
    // The client's own messages go to the application logger.
    options.logger = &applicationLogger();
    return options;
}

} // namespace tidewell

#include "ks_tidewell_app/src/features/startup/application/start_up.h"

#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"
#include "ks_tidewell_app/src/features/startup/application/crash_report_options.h"

namespace tidewell {

QCoro::Task<> startUp(StartUpOptions options) {
    co_await options.openStore();
    const SentryOptions crashReporting = crashReportOptions(options.crashReportDsn);
    co_await CrashReporter::init(crashReporting, options.runner);
}

} // namespace tidewell

/*
 * Runs the two start-up steps in order: the store first, then crash reporting.
 */
#include "ks_tidewell_app/src/features/startup/application/start_up.h"

#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"
#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/startup/application/crash_report_options.h"
#include "ks_tidewell_app/src/utils/loggers.h"

namespace tidewell {

QCoro::Task<> startUp(StartUpOptions options) {
    ObjectBoxOptions store;
    store.documentsFolder = options.documentsFolder;
    store.store.logger = &dataLogger();
    auto opening = ObjectBox::create(std::move(store));
    // If the store fails to open, this await throws, so crash reporting is never set up and no
    // user interface starts.
    setObjectbox(co_await std::move(opening));

    const SentryOptions crashReporting = crashReportOptions(options.crashReportDsn);
    // The runner is handed on, so the user interface starts from the crash-report client and not
    // from here.
    co_await CrashReporter::init(crashReporting, options.runner);
}

} // namespace tidewell

#include "ks_tidewell_app/src/common_widgets/seams/crash_report_feedback_channel.h"

#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"

namespace tidewell {

QCoro::Task<> CrashReportFeedbackChannel::send(SentryUserFeedback feedback) {
    // Held, so a client closed meanwhile still ends the wait.
    const std::shared_ptr<SentryClient> client = CrashReporter::client();
    auto delivering = client->deliverUserFeedback(std::move(feedback));
    co_await std::move(delivering);
}

} // namespace tidewell

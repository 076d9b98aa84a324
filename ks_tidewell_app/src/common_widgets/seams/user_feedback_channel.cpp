/*
 * Defines the feedback channel provider, whose holder starts with the crash-report channel, so
 * UserFeedbackModel sends records through the crash-report client unless another channel is set.
 */
#include "ks_tidewell_app/src/common_widgets/seams/user_feedback_channel.h"

#include "ks_tidewell_app/src/common_widgets/seams/crash_report_feedback_channel.h"

namespace tidewell {

const Provider<UserFeedbackChannelHolder> userFeedbackChannelProvider{
    QStringLiteral("userFeedbackChannelProvider"), ProviderLifetime::keptForRun, [](ProviderRef &) {
        return std::make_shared<UserFeedbackChannelHolder>(std::make_shared<CrashReportFeedbackChannel>());
    }};

} // namespace tidewell

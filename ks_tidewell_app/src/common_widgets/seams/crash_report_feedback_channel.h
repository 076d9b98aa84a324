#pragma once

#include "ks_tidewell_app/src/common_widgets/seams/user_feedback_channel.h"

namespace tidewell {

// Hands the record to the process's crash-report client and waits until the service has taken
// it; fails when it has not.
class CrashReportFeedbackChannel : public UserFeedbackChannel {
public:
    QCoro::Task<> send(SentryUserFeedback feedback) override;
};

} // namespace tidewell

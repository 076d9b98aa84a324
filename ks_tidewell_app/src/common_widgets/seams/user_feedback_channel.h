#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_user_feedback.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace tidewell {

// Where the feedback form hands a user's record: the crash-report client's user-feedback
// operation, awaited until the service has taken the record; fails when it has not.
class UserFeedbackChannel {
public:
    virtual ~UserFeedbackChannel() = default;
    virtual QCoro::Task<> send(SentryUserFeedback feedback) = 0;
};

// The channel the form uses: the process's crash-report client unless set (tests make it fail).
using UserFeedbackChannelHolder = StateNotifier<std::shared_ptr<UserFeedbackChannel>>;

// Kept for the whole run.
extern const Provider<UserFeedbackChannelHolder> userFeedbackChannelProvider;

} // namespace tidewell

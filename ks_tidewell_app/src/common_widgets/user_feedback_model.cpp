#include "ks_tidewell_app/src/common_widgets/user_feedback_model.h"

#include "ks_tidewell_app/src/common_widgets/seams/screen_timings.h"
#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"
#include "ks_tidewell_app/src/features/error_notices/data/app_key_repo.h"
#include "ks_tidewell_app/src/utils/app_settings.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <QPointer>

namespace tidewell {

namespace {

QVariant storedOrUndefined(const std::optional<QString> &value) {
    return value ? QVariant(*value) : QVariant();
}

} // namespace

void UserFeedbackModel::componentComplete() {
    // The settings become available once the form is up, as an asynchronous store would be;
    // what the user typed meanwhile is replaced.
    QMetaObject::invokeMethod(this, [this] { _getKV(); }, Qt::QueuedConnection);
}

void UserFeedbackModel::_getKV() {
    emit storedEntriesRead(storedOrUndefined(AppSettings::username()), storedOrUndefined(AppSettings::userEmail()));
}

void UserFeedbackModel::_storeKV(const QString &name, const QString &email) {
    AppSettings::setUsername(name);
    AppSettings::setUserEmail(email);
}

SentryUserFeedback UserFeedbackModel::_gatherUserFeedback(const SentryId &eventId, const QString &name,
                                                          const QString &email, const QString &comments) const {
    SentryUserFeedback feedback;
    feedback.eventId = eventId;
    feedback.name = name;
    feedback.email = email;
    feedback.comments = comments.isEmpty() ? kNoComments : comments;
    return feedback;
}

void UserFeedbackModel::submit(const QString &name, const QString &email, const QString &comments) {
    if (sending_) {
        return;
    }
    setSending(true);
    _storeKV(name, email);
    const SentryId eventId = CrashReporter::client()->captureMessage(kEventMessage, SentryLevel::info);
    // A disabled client or a failed capture gives the empty id, and the client would drop the
    // record: say so and keep the form with what was typed.
    if (eventId.isEmpty()) {
        showSnackBar(kNotSent);
        setSending(false);
        return;
    }
    SentryUserFeedback feedback = _gatherUserFeedback(eventId, name, email, comments);
    launch([this, feedback] { return send(feedback); });
}

QCoro::Task<> UserFeedbackModel::send(SentryUserFeedback feedback) {
    const QPointer<UserFeedbackModel> self(this);
    const std::shared_ptr<SentryClient> client = CrashReporter::client();
    client->captureUserFeedback(feedback);
    co_await client->sent();
    // Only a form still on screen reports and closes.
    if (self.isNull()) {
        co_return;
    }
    self->showSnackBar(kSubmitted);
    self->setSending(false);
    emit self->submitted();
}

void UserFeedbackModel::showSnackBar(const QString &message) {
    SnackBarHost *messageArea = container().read(appKeyRepoProvider)->key()->messageArea();
    if (messageArea == nullptr) {
        return;
    }
    SnackBar snackBar;
    snackBar.message = message;
    snackBar.displayTime = container().read(screenTimingsProvider)->state().feedbackSnackBarTime;
    messageArea->show(std::move(snackBar));
}

void UserFeedbackModel::setSending(bool sending) {
    sending_ = sending;
    emit sendingChanged();
}

} // namespace tidewell

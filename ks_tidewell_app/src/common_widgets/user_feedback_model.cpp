/*
 * Backs the feedback form. After the component completes, it emits the stored name and e-mail
 * address. A submit stores both, captures an info event and hands the record, tied to that event's
 * id, to the channel from userFeedbackChannelProvider. submit checks sending_ and launches send.
 * send awaits deliver and logs any failure. If the form still exists, send then clears sending_,
 * shows a snack bar for feedbackSnackBarTime and emits submitted on success. deliver works on its
 * own copies of the strings, so it reads no form state after it suspends.
 */
#include "ks_tidewell_app/src/common_widgets/user_feedback_model.h"

#include "ks_tidewell_app/src/common_widgets/seams/screen_timings.h"
#include "ks_tidewell_app/src/common_widgets/seams/user_feedback_channel.h"
#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"
#include "ks_tidewell_app/src/features/error_notices/data/app_key_repo.h"
#include "ks_tidewell_app/src/utils/app_settings.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/error_text.h"

#include <QPointer>

namespace tidewell {

namespace {

// An absent value becomes an invalid QVariant, so the form can tell "nothing stored" from a stored
// empty string, which stays a valid QVariant.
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
    // An empty comments field is sent as kNoComments rather than as an empty string.
    feedback.comments = comments.isEmpty() ? kNoComments : comments;
    return feedback;
}

void UserFeedbackModel::submit(const QString &name, const QString &email, const QString &comments) {
    // A second press while a send is in flight is dropped, so one submit yields at most one event
    // and one record.
    if (sending_) {
        return;
    }
    setSending(true);
    // The lambda captures the strings by value, since the references submit received need not
    // outlive this call.
    launch([this, name, email, comments] { return send(name, email, comments); });
}

QCoro::Task<> UserFeedbackModel::send(QString name, QString email, QString comments) {
    // The form may be destroyed while send is suspended; the QPointer becomes null then, and it is
    // checked before the object is touched again.
    const QPointer<UserFeedbackModel> self(this);
    bool sent = false;
    try {
        auto delivering = deliver(std::move(name), std::move(email), std::move(comments));
        // An exception from deliver or from the channel leaves sent false, so the form shows
        // kNotSent.
        sent = co_await std::move(delivering);
    } catch (...) {
        presentationLogger().warning(QStringLiteral("UserFeedbackModel: submit: ") +
                                     ks::errorText(std::current_exception()));
    }
    // Only a form still on screen reports and closes; whatever happened, its send has ended.
    if (self.isNull()) {
        co_return;
    }
    self->setSending(false);
    self->showSnackBar(sent ? kSubmitted : kNotSent);
    if (sent) {
        emit self->submitted();
    }
}

QCoro::Task<bool> UserFeedbackModel::deliver(QString name, QString email, QString comments) {
    _storeKV(name, email);
    const SentryId eventId = CrashReporter::client()->captureMessage(kEventMessage, SentryLevel::info);
    // A disabled client or a failed capture gives the empty id, and the client would drop the
    // record: say so and keep the form with what was typed.
    if (eventId.isEmpty()) {
        co_return false;
    }
    // The channel is read at send time, so a channel set into the holder before a submit is the
    // one that submit uses.
    const std::shared_ptr<UserFeedbackChannel> channel = container().read(userFeedbackChannelProvider)->state();
    auto sending = channel->send(_gatherUserFeedback(eventId, name, email, comments));
    // A failing send throws out of deliver into send's catch, so true is returned only after the
    // channel has finished without error.
    co_await std::move(sending);
    co_return true;
}

void UserFeedbackModel::showSnackBar(const QString &message) {
    // With no message area, the message is dropped and nothing is shown.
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

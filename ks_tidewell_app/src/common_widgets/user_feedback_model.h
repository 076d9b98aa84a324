#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_user_feedback.h"

#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The feedback form's state: the stored name and e-mail address for its fields, and the send of
// a valid form to the crash-report service as a "User feedback" event with the user's record.
class UserFeedbackModel : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

public:
    static inline const QString kEventMessage = QStringLiteral("User feedback");
    static inline const QString kNoComments = QStringLiteral("Not supplied");
    static inline const QString kSubmitted = QStringLiteral("User feedback submitted");
    // Shown when the client is off, the event could not be captured or the send failed.
    static inline const QString kNotSent = QStringLiteral("User feedback could not be sent");

    using ViewModel::ViewModel;

    void componentComplete() override;

    // True from a submit until its send has ended; a submit meanwhile is ignored.
    bool sending() const { return sending_; }

    // Stores name and e-mail address, then sends; the form has checked that both are filled.
    Q_INVOKABLE void submit(const QString &name, const QString &email, const QString &comments);

signals:
    // The stored values for the fields; undefined for a key that holds none.
    void storedEntriesRead(const QVariant &name, const QVariant &email);
    // Sent; the form closes.
    void submitted();
    void sendingChanged();

protected:
    void watch(ProviderContainer &) override {}

private:
    void _getKV();
    void _storeKV(const QString &name, const QString &email);
    SentryUserFeedback _gatherUserFeedback(const SentryId &eventId, const QString &name, const QString &email,
                                           const QString &comments) const;

    // Ends the sending state in every case: sent, not sent, or failed (logged).
    QCoro::Task<> send(QString name, QString email, QString comments);
    // Whether the record went; touches nothing of the form after its first wait.
    QCoro::Task<bool> deliver(QString name, QString email, QString comments);
    void showSnackBar(const QString &message);
    void setSending(bool sending);

    bool sending_ = false;
};

} // namespace tidewell

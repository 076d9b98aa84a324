/*
 * Writes user feedback as a JSON object of the event id's hex text with the name, email and
 * comments.
 */
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_user_feedback.h"

namespace tidewell {

QJsonObject SentryUserFeedback::toJson() const {
    return QJsonObject{
        {QStringLiteral("event_id"), eventId.toString()},
        {QStringLiteral("name"), name},
        {QStringLiteral("email"), email},
        {QStringLiteral("comments"), comments},
    };
}

} // namespace tidewell

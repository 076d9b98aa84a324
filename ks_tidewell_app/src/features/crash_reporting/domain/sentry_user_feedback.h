#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_id.h"

#include <QJsonObject>
#include <QString>

namespace tidewell {

// What a user wrote about the event with that id.
struct SentryUserFeedback {
    SentryId eventId = SentryId::empty();
    QString name;
    QString email;
    QString comments;

    QJsonObject toJson() const;
};

} // namespace tidewell

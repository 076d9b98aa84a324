#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_level.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_timestamp.h"

#include <QJsonObject>
#include <QString>

namespace tidewell {

// A trail entry sent along with the next event.
struct SentryBreadcrumb {
    SentryTime timestamp;
    QString category;
    QString message;
    SentryLevel level = SentryLevel::info;
    QString type = QStringLiteral("default");
    QJsonObject data;

    QJsonObject toJson() const;
};

} // namespace tidewell

/*
 * Serializes a breadcrumb to JSON. Timestamp, category, message, level and type are always
 * written; data is written only when it has entries.
 */
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_breadcrumb.h"

namespace tidewell {

QJsonObject SentryBreadcrumb::toJson() const {
    QJsonObject json{
        {QStringLiteral("timestamp"), sentryTimestamp(timestamp)},
        {QStringLiteral("category"), category},
        {QStringLiteral("message"), message},
        {QStringLiteral("level"), sentryLevelName(level)},
        {QStringLiteral("type"), type},
    };
    if (!data.isEmpty()) {
        json.insert(QStringLiteral("data"), data);
    }
    return json;
}

} // namespace tidewell

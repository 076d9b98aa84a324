#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tidewell {

// What is known of one span (a transaction's own span included) at a moment.
struct SentrySpanRecord {
    QString traceId;
    QString spanId;
    std::optional<QString> parentSpanId;
    QString operation;
    std::optional<QString> description;
    QString status = QStringLiteral("ok");
    SentryTime startTimestamp;
    std::optional<SentryTime> timestamp;
    QJsonObject data;

    // An entry of a transaction's "spans".
    QJsonObject toSpanJson() const;
    // The "trace" context of an event or transaction.
    QJsonObject toTraceContextJson() const;
};

} // namespace tidewell

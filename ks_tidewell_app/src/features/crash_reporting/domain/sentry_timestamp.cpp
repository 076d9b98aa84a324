/*
 * Formats a time point as a UTC date and time with a six-digit, zero-padded microsecond fraction
 * and a Z.
 */
#include "ks_tidewell_app/src/features/crash_reporting/domain/sentry_timestamp.h"

#include <QDateTime>

namespace tidewell {

QString sentryTimestamp(SentryTime time) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(time.time_since_epoch());
    // floor keeps the fraction non-negative before the epoch: -1.5 s gives -2 s and 500000
    // microseconds.
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    const qint64 micros = (sinceEpoch - wholeSeconds).count();
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(wholeSeconds.count(), Qt::UTC);
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral(".%1Z").arg(micros, 6, 10, QChar(u'0'));
}

} // namespace tidewell

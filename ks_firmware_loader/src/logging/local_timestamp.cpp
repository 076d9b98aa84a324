/*
 * Formats a time point as local time to the millisecond, and appends the microseconds below the
 * millisecond as three digits only when they are not zero.
 */
#include "ks_firmware_loader/src/logging/local_timestamp.h"

#include <QDateTime>

namespace ks {

QString localTimestamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    constexpr int microDigits = 3;
    const auto sinceEpoch = duration_cast<microseconds>(time.time_since_epoch());
    const auto millis = duration_cast<milliseconds>(sinceEpoch);
    const auto micros = (sinceEpoch - millis).count();
    const QString text =
        QDateTime::fromMSecsSinceEpoch(millis.count()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // For example, 9.123045 s gives micros 45, written "045" after ".123".
    return micros == 0 ? text : text + QString::number(micros).rightJustified(microDigits, u'0');
}

} // namespace ks

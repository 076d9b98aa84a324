#include "app_settings.h"

#include <QSettings>

namespace tidewell {

QString AppSettings::bootloaderAccessValue() {
    return QSettings().value(kBootloaderAccessValueKey, kDefaultBootloaderAccessValue).toString();
}

QString AppSettings::crashReportDsn() {
    return QSettings().value(kCrashReportDsnKey, kDefaultCrashReportDsn).toString();
}

} // namespace tidewell

#pragma once

#include <QString>

namespace tidewell {

// The tool's own settings, in the application's QSettings store.
class AppSettings {
public:
    static inline const QString kBootloaderAccessValueKey = QStringLiteral("bootloaderAccessValue");
    static inline const QString kDefaultBootloaderAccessValue = QStringLiteral("mirtavo");

    // The value a device's web page wants before it enters its bootloader. A secret: never logged.
    static QString bootloaderAccessValue();

    static inline const QString kCrashReportDsnKey = QStringLiteral("crashReportDsn");
    // Empty: crash reporting is off.
    static inline const QString kDefaultCrashReportDsn = QString();

    // Where crash reports go; it holds the project's key, a secret: never logged.
    static QString crashReportDsn();
};

} // namespace tidewell

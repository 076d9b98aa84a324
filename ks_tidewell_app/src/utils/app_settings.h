#pragma once

#include <QString>

#include <optional>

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

    static inline const QString kWebServicesHostKey = QStringLiteral("webServicesHost");
    static inline const QString kDefaultWebServicesHost = QStringLiteral("www.kestrin.example");

    // The host of the maker's web services, where the help pages live (a host name, no scheme).
    static QString webServicesHost();

    static inline const QString kConsoleKeyChordKey = QStringLiteral("consoleKeyChord");
    static inline const QString kDefaultConsoleKeyChord = QStringLiteral("ctrl+alt+super+K");

    // Three modifiers and a letter held together: opens the microphone's service console.
    static QString consoleKeyChord();

    // The name and e-mail address last sent with user feedback; none until the first send.
    static inline const QString kUsernameKey = QStringLiteral("username");
    static inline const QString kUserEmailKey = QStringLiteral("userEmail");

    static std::optional<QString> username();
    static std::optional<QString> userEmail();
    static void setUsername(const QString &name);
    static void setUserEmail(const QString &email);
};

} // namespace tidewell

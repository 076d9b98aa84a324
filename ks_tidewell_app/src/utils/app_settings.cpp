/*
 * Reads and writes the tool's settings through a fresh QSettings object on each call. Each getter
 * falls back to its default when the key is absent.
 */
#include "ks_tidewell_app/src/utils/app_settings.h"

#include <QSettings>

namespace tidewell {

namespace {

// Tells a missing key, which gives nullopt, from a stored empty string, which gives an empty text.
std::optional<QString> storedText(const QString &key) {
    const QVariant value = QSettings().value(key);
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString();
}

} // namespace

QString AppSettings::bootloaderAccessValue() {
    // The default is used only when the key is absent; a stored empty value is returned as it is.
    return QSettings().value(kBootloaderAccessValueKey, kDefaultBootloaderAccessValue).toString();
}

QString AppSettings::crashReportDsn() {
    return QSettings().value(kCrashReportDsnKey, kDefaultCrashReportDsn).toString();
}

QString AppSettings::webServicesHost() {
    return QSettings().value(kWebServicesHostKey, kDefaultWebServicesHost).toString();
}

QString AppSettings::consoleKeyChord() {
    return QSettings().value(kConsoleKeyChordKey, kDefaultConsoleKeyChord).toString();
}

std::optional<QString> AppSettings::username() {
    return storedText(kUsernameKey);
}

std::optional<QString> AppSettings::userEmail() {
    return storedText(kUserEmailKey);
}

void AppSettings::setUsername(const QString &name) {
    // After this, username returns the stored value, even an empty one, instead of nullopt.
    QSettings().setValue(kUsernameKey, name);
}

void AppSettings::setUserEmail(const QString &email) {
    QSettings().setValue(kUserEmailKey, email);
}

} // namespace tidewell

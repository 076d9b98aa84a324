/*
 * Checks the values AppSettings reads from and writes to QSettings. Each value has a default, or
 * an empty result, until its key is set, and the setters store under the keys that the getters
 * read. Every test sets the organization and application names that a default-constructed
 * QSettings uses, and points user-scope native settings at a fresh temporary folder. This keeps
 * the real user settings out and lets each test start empty.
 */
#include "ks_tidewell_app/src/utils/app_settings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(AppSettings, BootloaderAccessValueDefaultsAndCanBeChanged) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("KestrinTest"));
    QCoreApplication::setApplicationName(QStringLiteral("SettingsTest"));
    // A QSettings() made with no arguments reads and writes the native format in user scope, so
    // redirecting that path catches both the test's writes and what AppSettings reads.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());

    EXPECT_EQ(tidewell::AppSettings::bootloaderAccessValue(), QStringLiteral("mirtavo"));
    // The value is written straight through QSettings under the class's key, which shows that the
    // getter reads that key.
    QSettings().setValue(tidewell::AppSettings::kBootloaderAccessValueKey, QStringLiteral("qelvora"));
    EXPECT_EQ(tidewell::AppSettings::bootloaderAccessValue(), QStringLiteral("qelvora"));
}

TEST(AppSettings, CrashReportDsnIsEmptyUntilSet) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("KestrinTest"));
    QCoreApplication::setApplicationName(QStringLiteral("SettingsTest"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());

    // With no value stored, the DSN comes back as an empty string rather than a default.
    EXPECT_EQ(tidewell::AppSettings::crashReportDsn(), QString());
    const QString dsn = QStringLiteral("https://0123456789abcdef0123456789abcdef@o1.ingest.example.io/42");
    QSettings().setValue(tidewell::AppSettings::kCrashReportDsnKey, dsn);
    EXPECT_EQ(tidewell::AppSettings::crashReportDsn(), dsn);
}

// Repeats the setup of the two tests above, done once in SetUp.
class AppSettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("KestrinTest"));
        QCoreApplication::setApplicationName(QStringLiteral("SettingsTest"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_.path());
    }

    QTemporaryDir home_;
};

TEST_F(AppSettingsStore, WebServicesHostAndConsoleChordHaveTheirDefaultsUntilSet) {
    EXPECT_EQ(tidewell::AppSettings::webServicesHost(), QStringLiteral("www.kestrin.example"));
    EXPECT_EQ(tidewell::AppSettings::consoleKeyChord(), QStringLiteral("ctrl+alt+super+K"));
    QSettings().setValue(tidewell::AppSettings::kWebServicesHostKey, QStringLiteral("127.0.0.1"));
    QSettings().setValue(tidewell::AppSettings::kConsoleKeyChordKey, QStringLiteral("ctrl+shift+alt+C"));
    EXPECT_EQ(tidewell::AppSettings::webServicesHost(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(tidewell::AppSettings::consoleKeyChord(), QStringLiteral("ctrl+shift+alt+C"));
}

TEST_F(AppSettingsStore, NameAndEmailAreNoneUntilWrittenThenKeptUnderTheirKeys) {
    EXPECT_EQ(tidewell::AppSettings::username(), std::nullopt);
    EXPECT_EQ(tidewell::AppSettings::userEmail(), std::nullopt);
    tidewell::AppSettings::setUsername(QStringLiteral("Ada"));
    // An empty email is stored as a value, so it reads back as an empty string rather than as
    // none.
    tidewell::AppSettings::setUserEmail(QString());
    // The name is kept under the plain key "username".
    EXPECT_EQ(QSettings().value(QStringLiteral("username")).toString(), QStringLiteral("Ada"));
    EXPECT_EQ(tidewell::AppSettings::username(), QStringLiteral("Ada"));
    EXPECT_EQ(tidewell::AppSettings::userEmail(), QString());
}

} // namespace

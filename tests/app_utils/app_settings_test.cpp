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
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());

    EXPECT_EQ(tidewell::AppSettings::bootloaderAccessValue(), QStringLiteral("mirtavo"));
    QSettings().setValue(tidewell::AppSettings::kBootloaderAccessValueKey, QStringLiteral("qelvora"));
    EXPECT_EQ(tidewell::AppSettings::bootloaderAccessValue(), QStringLiteral("qelvora"));
}

TEST(AppSettings, CrashReportDsnIsEmptyUntilSet) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("KestrinTest"));
    QCoreApplication::setApplicationName(QStringLiteral("SettingsTest"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());

    EXPECT_EQ(tidewell::AppSettings::crashReportDsn(), QString());
    const QString dsn = QStringLiteral("https://0123456789abcdef0123456789abcdef@o1.ingest.example.io/42");
    QSettings().setValue(tidewell::AppSettings::kCrashReportDsnKey, dsn);
    EXPECT_EQ(tidewell::AppSettings::crashReportDsn(), dsn);
}

} // namespace

/*
 * Redirects QSettings, for a fixed test organization and application name, to a fresh temporary
 * folder and clears it, so each test starts with empty native user-scope settings. The folder goes
 * away with the object, and set and value go through default-constructed QSettings.
 */
#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The application's settings in a folder of their own, removed after the test.
class TemporarySettings {
public:
    TemporarySettings() {
        EXPECT_TRUE(folder_.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("KestrinTest"));
        QCoreApplication::setApplicationName(QStringLiteral("DeviceListTest"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
        QSettings().clear();
    }

    static void set(const QString &key, const QVariant &value) { QSettings().setValue(key, value); }
    static QVariant value(const QString &key) { return QSettings().value(key); }

private:
    QTemporaryDir folder_;
};

#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace micsim {

// What the microphone keeps across port opens, as a real one does.
struct MicState {
    QString name = QStringLiteral("Mic 1");
    QString model = QStringLiteral("Pelarine");
    QString version = QStringLiteral("v1.23");
    QString ipei = QStringLiteral("02-4F-1A-33-9C");
    QString pid = QStringLiteral("0A:1B:2C:3D");
    QString region = QStringLiteral("EU");
    QString privacyMode = QStringLiteral("A");
    // None: not locked to any base station.
    std::optional<QString> rfpi = QStringLiteral("01-22-33-44-55");
    bool watchdogEnabled = true;
    QString batteryStatus = QStringLiteral("GOOD");
    int batteryMillivolts = 4012;
    bool registering = false;
    // The flash file system: path ("/name") to contents.
    QMap<QString, QByteArray> files{{QStringLiteral("/config.bin"), QByteArray(512, '\x11')}};
    // Whether the technician holds the mute button when the microphone is reset.
    bool muteHeldAtReset = true;
    // The version reported after an update file has been installed at a reset.
    QString versionAfterUpdate = QStringLiteral("v1.24");
};

} // namespace micsim

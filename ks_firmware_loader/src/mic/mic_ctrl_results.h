/*
 * Records that MicCtrl's builders fill from reply groups. An absent group arrives as "n/a" in text
 * fields and as 0 in numeric fields.
 */
#pragma once

#include <QString>
#include <QtGlobal>

namespace ks {

// The result records of the microphone's console commands.

struct MicPingResult {
    QString result;
};

struct MicIpeiResult {
    QString ipei;
};

struct MicPidResult {
    QString pid;
};

struct MicNameResult {
    QString name;
};

struct MicVersionResult {
    QString model;
    QString version;
};

struct MicPrivacyModeResult {
    QString mode;
};

struct MicRegionResult {
    QString locale;
};

struct MicBaseStationResult {
    QString rfpi;
};

struct MicBatteryResult {
    QString status;
    // Battery voltage in millivolts, taken from the reply's digits.
    qint64 val = 0;
};

struct MicHibernationResult {
    bool hibernation = false;
};

struct MicStatusResult {
    bool status = false;
};

struct MicRenameResult {
    QString newName;
    QString oldName;
};

struct MicResetResult {
    QString status;
};

struct MicFileResult {
    QString file;
    // Byte count listed for the file, or 0 when the listing has none.
    qint64 size = 0;
};

} // namespace ks

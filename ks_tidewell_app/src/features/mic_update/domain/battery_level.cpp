/*
 * Maps a battery text the microphone reports to its level by scanning the enum table's reported
 * texts.
 */
#include "ks_tidewell_app/src/features/mic_update/domain/battery_level.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace tidewell {

BatteryLevel batteryLevelFromString(const QString &text) {
    // Example: "VERY LOW" gives veryLow, but "very low" matches no entry and throws.
    for (const auto &entry : ks::EnumTable<BatteryLevel>::entries) {
        if (text == QLatin1String(entry.extra)) {
            return entry.value;
        }
    }
    throw ks::ArgumentError(QStringLiteral("Invalid battery level: ") + text);
}

} // namespace tidewell

/*
 * Reads the battery text of the current connection record into a level and gives the screens that
 * level's name and display text.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_battery_model.h"

#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/error_text.h"

namespace tidewell {

void MicBatteryModel::watch(ProviderContainer &container) {
    // Rereads before emitting, so a screen reading on changed gets the new level.
    keep(container.listen(micConnectionRepoProvider, [this] {
        readLevel();
        emit changed();
    }));
    readLevel();
}

void MicBatteryModel::readLevel() {
    const auto &connection = container().read(micConnectionRepoProvider)->state();
    // No connection and no reported battery both become "n/a", which the table maps to unknown.
    const QString reportedText =
        connection ? connection->info.battery.value_or(QStringLiteral("n/a")) : QStringLiteral("n/a");
    try {
        level_ = batteryLevelFromString(reportedText);
    } catch (...) {
        level_ = BatteryLevel::unknown;
        presentationLogger().warning(QStringLiteral("MicBatteryWidget: ") + ks::errorText(std::current_exception()));
    }
}

QString MicBatteryModel::level() const { return QLatin1String(ks::enumEntry(level_).name); }

QString MicBatteryModel::text() const { return QLatin1String(ks::enumEntry(level_).extra); }

} // namespace tidewell

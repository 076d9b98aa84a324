/*
 * Turns the current connection record into display texts. Each getter reads the repo's state and
 * falls back to "n/a" when there is no connection or no value. Listening to the repo only emits
 * changed, so QML rereads every property.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_connection_model.h"

#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/features/mic_update/domain/shadeon_info.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

void MicConnectionModel::watch(ProviderContainer &container) {
    keep(container.listen(micConnectionRepoProvider, [this] { emit changed(); }));
}

std::optional<MicInfo> MicConnectionModel::info() const {
    const auto &connection = container().read(micConnectionRepoProvider)->state();
    if (!connection) {
        return std::nullopt;
    }
    return connection->info;
}

// field points at one MicInfo member, so each getter passes something like &MicInfo::pid and
// shares the same fallback.
QString MicConnectionModel::shown(std::optional<QString> MicInfo::*field) const {
    const std::optional<MicInfo> current = info();
    if (!current) {
        return kMissing;
    }
    return ((*current).*field).value_or(kMissing);
}

bool MicConnectionModel::connected() const { return info().has_value(); }

QString MicConnectionModel::shownName() const {
    const QString name = shown(&MicInfo::name);
    // A name of one blank shows empty; the "n/a" of a missing name stays as it is.
    return name == QStringLiteral(" ") ? QString() : name;
}

QString MicConnectionModel::version() const { return shown(&MicInfo::version); }
QString MicConnectionModel::productName() const { return shown(&MicInfo::productName); }
QString MicConnectionModel::model() const { return shown(&MicInfo::model); }
QString MicConnectionModel::pid() const { return shown(&MicInfo::pid); }
QString MicConnectionModel::ipei() const { return shown(&MicInfo::ipei); }
QString MicConnectionModel::rfpi() const { return shown(&MicInfo::rfpi); }
QString MicConnectionModel::dectRegion() const { return shown(&MicInfo::dectRegion); }

QString MicConnectionModel::shadeonMode() const {
    const std::optional<MicInfo> current = info();
    // Example: letter "B" gives "B (Enabled)", no connection gives "n/a (Unknown)", and letter "X"
    // gives "X (Unknown)".
    const std::optional<QString> letter = current ? current->privacyMode : std::nullopt;
    return letter.value_or(kMissing) + QStringLiteral(" (") + displayText(shadeonInfoOf(letter)) + u')';
}

} // namespace tidewell

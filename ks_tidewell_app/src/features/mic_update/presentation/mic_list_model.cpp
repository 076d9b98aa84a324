/*
 * Gives QML the scanned microphone list as plain maps, read from the list repository on each call,
 * and lets QML clear that list.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_list_model.h"

#include "ks_tidewell_app/src/features/mic_update/data/mic_list_repo.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

QVariantList MicListModel::entries() const {
    QVariantList rows;
    // The repository state is read at call time and nothing is cached here, so a later scan shows
    // up only when entries() is called again.
    for (const MicListEntry &entry : container().read(micListRepoProvider)->state()) {
        rows.append(QVariantMap{
            {QStringLiteral("name"), entry.info.name},
            {QStringLiteral("model"), entry.info.model},
            {QStringLiteral("productName"), entry.info.productName},
            {QStringLiteral("version"), entry.info.version},
            {QStringLiteral("pid"), entry.info.pid},
            {QStringLiteral("ipei"), entry.info.ipei},
            {QStringLiteral("port"), entry.portName},
        });
    }
    return rows;
}

// Clears the shared repository itself, not a copy held by this model.
void MicListModel::clear() const { container().read(micListRepoProvider)->clear(); }

} // namespace tidewell

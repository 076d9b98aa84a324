/*
 * Keeps the microphones the scan found. add() copies the published list, appends the new entry and
 * publishes the copy, so each find reaches listeners as a whole new list.
 */
#include "ks_tidewell_app/src/features/mic_update/data/mic_list_repo.h"

namespace tidewell {

void MicListRepo::add(const MicShortInfo &info, const QString &port) {
    QList<MicListEntry> entries = state();
    entries.append(MicListEntry{info, port});
    setState(std::move(entries));
}

void MicListRepo::clear() { setState({}); }

const Provider<MicListRepo> micListRepoProvider{QStringLiteral("micListRepoProvider"), ProviderLifetime::keptForRun,
                                                [](ProviderRef &) { return std::make_shared<MicListRepo>(); }};

} // namespace tidewell

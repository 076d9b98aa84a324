#pragma once

#include "ks_tidewell_app/src/features/mic_update/domain/mic_list_entry.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include <QList>

namespace tidewell {

// The microphones found by the last scan, in the order their probes found them.
class MicListRepo : public StateNotifier<QList<MicListEntry>> {
public:
    MicListRepo() : StateNotifier({}) {}

    // Publishes the list with the microphone at its end.
    void add(const MicShortInfo &info, const QString &port);
    // Publishes an empty list.
    void clear();
};

// Kept for the whole run.
extern const Provider<MicListRepo> micListRepoProvider;

} // namespace tidewell

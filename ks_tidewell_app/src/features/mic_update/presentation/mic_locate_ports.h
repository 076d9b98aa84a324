#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include <QSet>
#include <QString>

namespace tidewell {

// The ports on which a Locate runs now. A table row shows its port's Locate as busy from here,
// so a row made anew (after a scan) still shows a Locate that outlived the row before it.
class MicLocatePorts : public StateNotifier<QSet<QString>> {
public:
    MicLocatePorts() : StateNotifier({}) {}

    void add(const QString &port);
    void remove(const QString &port);
};

// Kept for the whole run: a Locate outlives the screen part that started it.
extern const Provider<MicLocatePorts> micLocatePortsProvider;

} // namespace tidewell

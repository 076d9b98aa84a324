#pragma once

#include "ks_tidewell_app/src/features/firmware_update/domain/firmware_data.h"
#include "ks_tidewell_app/src/utils/controllers/action_controller.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include <QCoro/QCoroTask>

namespace tidewell {

// Chooses a firmware archive and updates the selected devices from the chosen one; the home
// screen and both file panels lock while an update is loading.
class FirmwareSelectionController : public ActionController {
public:
    static inline const QString kNoFileSelected = QStringLiteral("No file selected");

    explicit FirmwareSelectionController(ProviderContainer &container)
        : ActionController(container, QStringLiteral("firmwareSelectionController")) {}

    // Asks for an archive and checks it; fails with "No file selected" when none is picked, or
    // with the check's failure. Leaves the state alone.
    QCoro::Task<FirmwareData> selectFirmware();
    // Flashes the selected devices; loading from the call's own turn.
    QCoro::Task<> updateTargets();
};

// Released when nothing watches it.
extern const Provider<FirmwareSelectionController> firmwareSelectionControllerProvider;

} // namespace tidewell

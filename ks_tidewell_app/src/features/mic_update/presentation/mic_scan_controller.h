#pragma once

#include "ks_tidewell_app/src/utils/controllers/action_controller.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include <QCoro/QCoroTask>

namespace tidewell {

// The screens' entry for scanning the serial ports for microphones.
class MicScanController : public ActionController {
public:
    explicit MicScanController(ProviderContainer &container)
        : ActionController(container, QStringLiteral("micScanController")) {}

    // Never fails: a failed scan is logged at WARNING and kept as the state.
    QCoro::Task<> scan();
};

// Released when nothing watches it.
extern const Provider<MicScanController> micScanControllerProvider;

} // namespace tidewell

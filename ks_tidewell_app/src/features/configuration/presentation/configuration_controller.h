#pragma once

#include "ks_tidewell_app/src/utils/controllers/action_controller.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include <QCoro/QCoroTask>

namespace tidewell {

// Sends the chosen configuration file to the selected devices; the home screen and both file
// panels lock while it is loading.
class ConfigurationController : public ActionController {
public:
    explicit ConfigurationController(ProviderContainer &container)
        : ActionController(container, QStringLiteral("configurationController")) {}

    // Loading from the call's own turn.
    QCoro::Task<> updateTargets();
};

// Released when nothing watches it.
extern const Provider<ConfigurationController> configurationControllerProvider;

} // namespace tidewell

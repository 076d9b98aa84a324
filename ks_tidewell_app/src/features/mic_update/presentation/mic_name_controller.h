#pragma once

#include "ks_tidewell_app/src/utils/controllers/action_controller.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tidewell {

// The screens' entry for renaming the connected microphone.
class MicNameController : public ActionController {
public:
    explicit MicNameController(ProviderContainer &container)
        : ActionController(container, QStringLiteral("micNameController")) {}

    // An empty name clears the microphone's name. Never fails: a refused name is logged at
    // WARNING and kept as the state.
    QCoro::Task<> set(QString name);
};

// Released when nothing watches it.
extern const Provider<MicNameController> micNameControllerProvider;

} // namespace tidewell

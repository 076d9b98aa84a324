#pragma once

#include "ks_tidewell_app/src/utils/controllers/action_controller.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tidewell {

// The update dialog's entry for copying firmware onto the connected microphone and resetting it
// into that firmware. transfer and reset never fail: a failure is logged at WARNING and kept as
// the state.
class MicUpdateController : public ActionController {
public:
    explicit MicUpdateController(ProviderContainer &container)
        : ActionController(container, QStringLiteral("micUpdateController")) {}

    QCoro::Task<> transfer(QString path);
    QCoro::Task<> reset();
    // Whether a firmware file of some size already waits on the microphone. Fails with the
    // command's error, or at once with "No connection to a microphone".
    QCoro::Task<bool> checkFileExists() const;
};

// Released when nothing watches it, so every opening of the dialog gets an idle one.
extern const Provider<MicUpdateController> micUpdateControllerProvider;

} // namespace tidewell

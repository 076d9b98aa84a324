#pragma once

#include "ks_tidewell_app/src/features/mic_update/domain/mic_short_info.h"
#include "ks_tidewell_app/src/utils/controllers/action_controller.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tidewell {

// The screens' entry for connecting to, reconnecting to and disconnecting from a microphone.
// Every operation never fails: a failure is logged at WARNING and kept as the state. While one
// runs, the controller keeps its own holder, so a tab shown again meanwhile sees it busy instead
// of a fresh idle controller that would offer a second connect.
class MicConnectionController : public ActionController {
public:
    explicit MicConnectionController(ProviderContainer &container)
        : ActionController(container, QStringLiteral("micConnectionController")) {}

    // scanned: the scan's record of the microphone, none for a port chosen by hand.
    QCoro::Task<> connect(QString port, std::optional<MicShortInfo> scanned);
    QCoro::Task<> reconnect();
    QCoro::Task<> disconnect();

private:
    template <typename Work>
    QCoro::Task<> runHeld(QString operation, Work work);
};

// Released when nothing watches it.
extern const Provider<MicConnectionController> micConnectionControllerProvider;

} // namespace tidewell

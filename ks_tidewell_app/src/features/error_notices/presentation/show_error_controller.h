#pragma once

#include "ks_tidewell_app/src/utils/controllers/action_controller.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tidewell {

// The screens' entry for error texts that must appear on the window. Its state is idle, loading
// while it hands the text on, or the error of a text that could not be shown.
class ShowErrorController : public ActionController {
public:
    explicit ShowErrorController(ProviderContainer &container)
        : ActionController(container, QStringLiteral("showErrorController")) {}

    // Never fails: a text that cannot be shown (no window yet) is logged at WARNING.
    QCoro::Task<> show(QString message);
};

// Released when nothing watches it; core services reach the controller through this holder.
extern const Provider<ShowErrorController> showErrorControllerProvider;

} // namespace tidewell

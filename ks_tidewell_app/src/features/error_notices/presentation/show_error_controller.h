#pragma once

#include "ks_tidewell_app/src/utils/providers/async_notifier.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tidewell {

class ProviderContainer;

// The screens' entry for error texts that must appear on the window. Its state is idle, loading
// while it hands the text on, or the error of a text that could not be shown.
class ShowErrorController : public AsyncNotifier<> {
public:
    explicit ShowErrorController(ProviderContainer &container) : container_(container) {}

    // Never fails: a text that cannot be shown (no window yet) is logged at WARNING.
    QCoro::Task<> show(QString message);

private:
    ProviderContainer &container_;
};

// Released when nothing watches it; core services reach the controller through this holder.
extern const Provider<ShowErrorController> showErrorControllerProvider;

} // namespace tidewell

#include "ks_tidewell_app/src/common_widgets/bridge/controller_state.h"

namespace tidewell {

ControllerState::ControllerState(WatchedController watched, QObject *parent)
    : ViewModel(parent), watched_(std::move(watched)) {}

void ControllerState::watch(ProviderContainer &container) {
    keep(watched_.listen(container, [this] { emit stateChanged(); }));
    // Watched, so this is the instance every operation of the screen part runs on.
    controller_ = watched_.read(container);
}

bool ControllerState::loading() const {
    return controller_ != nullptr && controller_->state().isLoading();
}

bool ControllerState::hasError() const {
    return controller_ != nullptr && controller_->state().hasError();
}

QString ControllerState::errorText() const {
    return controller_ == nullptr ? QString() : controller_->state().errorText();
}

} // namespace tidewell

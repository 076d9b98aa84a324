#include "ks_tidewell_app/src/features/error_notices/presentation/snack_bar_host.h"

namespace tidewell {

SnackBarHost::SnackBarHost(QObject *parent) : QObject(parent) {
    displayTimer_.setSingleShot(true);
    // A coarse timer may end a snack bar up to 5 % early.
    displayTimer_.setTimerType(Qt::PreciseTimer);
    connect(&displayTimer_, &QTimer::timeout, this, [this] {
        shown_.reset();
        showNext();
    });
}

void SnackBarHost::show(SnackBar snackBar) {
    waiting_.push_back(std::move(snackBar));
    if (!shown_) {
        showNext();
    }
}

void SnackBarHost::pressAction() {
    if (!shown_ || !shown_->action) {
        return;
    }
    // The snack bar goes first, so an action that shows another one queues nothing behind it.
    const std::function<void()> onPressed = shown_->action->onPressed;
    displayTimer_.stop();
    shown_.reset();
    showNext();
    if (onPressed) {
        onPressed();
    }
}

void SnackBarHost::showNext() {
    if (!waiting_.empty()) {
        shown_ = std::move(waiting_.front());
        waiting_.pop_front();
        displayTimer_.start(shown_->displayTime);
    }
    emit shownChanged();
}

} // namespace tidewell

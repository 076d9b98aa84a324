#include "ks_tidewell_app/src/common_widgets/user_interaction_wrapper.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace tidewell {

namespace {

QString nameOfNearestNamed(QQuickItem *item) {
    for (; item != nullptr; item = item->parentItem()) {
        if (!item->objectName().isEmpty()) {
            return item->objectName();
        }
    }
    return {};
}

} // namespace

UserInteractionWrapper::UserInteractionWrapper(QQuickWindow &window, std::shared_ptr<SentryClient> client)
    : QObject(&window), window_(window), recorder_(std::move(client)) {
    window_.installEventFilter(this);
}

bool UserInteractionWrapper::eventFilter(QObject *watched, QEvent *event) {
    // Seen before the window delivers the release, so the item that took the press still holds it.
    if (watched == &window_ && event->type() == QEvent::MouseButtonRelease) {
        recorder_.onInteraction(nameOfNearestNamed(window_.mouseGrabberItem()));
    }
    return false;
}

} // namespace tidewell

#include "ks_tidewell_app/src/common_widgets/user_interaction_wrapper.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace tidewell {

namespace {

// The topmost visible item at the point, descending from the window's root.
QQuickItem *innermostItemAt(QQuickWindow &window, QPointF scenePosition) {
    QQuickItem *item = window.contentItem();
    for (;;) {
        const QPointF local = item->mapFromScene(scenePosition);
        QQuickItem *child = item->childAt(local.x(), local.y());
        if (child == nullptr) {
            return item;
        }
        item = child;
    }
}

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
    if (watched == &window_ && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        recorder_.onInteraction(nameOfNearestNamed(innermostItemAt(window_, press->scenePosition())));
    }
    return false;
}

} // namespace tidewell

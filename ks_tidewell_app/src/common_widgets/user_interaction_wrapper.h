#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/application/user_interaction_recorder.h"

#include <QObject>

#include <memory>

class QQuickItem;
class QQuickWindow;

namespace tidewell {

// Wraps the window's root for the crash-report client: each click is recorded under the
// objectName of the item that took it, or of its nearest named ancestor.
class UserInteractionWrapper : public QObject {
public:
    UserInteractionWrapper(QQuickWindow &window, std::shared_ptr<SentryClient> client);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QQuickWindow &window_;
    UserInteractionRecorder recorder_;
};

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/application/sentry_client.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/isentry_span.h"

#include <QString>
#include <QTimer>

#include <memory>

namespace tidewell {

// Records each action of the user on a named screen part as a breadcrumb, and opens a transaction
// for it, so work started by that action has a current span to hang its spans on. Acting again on the same part while its transaction is
// open keeps it; acting on another part finishes it and opens a new one. With the client's idle
// time-out a quiet transaction finishes on its own; without one it stays open until then, or
// until the work it started finishes it.
class UserInteractionRecorder {
public:
    static inline const QString kClickOperation = QStringLiteral("ui.action.click");
    static inline const QString kClickCategory = QStringLiteral("ui.click");
    static inline const QString kUserType = QStringLiteral("user");

    explicit UserInteractionRecorder(std::shared_ptr<SentryClient> client);

    void onInteraction(const QString &elementName);

private:
    void recordClick(const QString &elementName);
    void finishActive();

    std::shared_ptr<SentryClient> client_;
    std::shared_ptr<ISentrySpan> active_;
    QString activeName_;
    QTimer idleTimer_;
};

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/features/crash_reporting/application/sentry_client.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/isentry_span.h"

#include <QString>
#include <QTimer>

#include <memory>

namespace tidewell {

// Opens a transaction when the user acts on a named screen part, so work started by that action
// has a current span to hang its spans on. Acting again on the same part while its transaction is
// open keeps it; acting on another part finishes it and opens a new one. With the client's idle
// time-out a quiet transaction finishes on its own; without one it stays open until then, or
// until the work it started finishes it.
class UserInteractionTransactions {
public:
    static inline const QString kClickOperation = QStringLiteral("ui.action.click");

    explicit UserInteractionTransactions(std::shared_ptr<SentryClient> client);

    void onInteraction(const QString &elementName);

private:
    void finishActive();

    std::shared_ptr<SentryClient> client_;
    std::shared_ptr<ISentrySpan> active_;
    QString activeName_;
    QTimer idleTimer_;
};

} // namespace tidewell

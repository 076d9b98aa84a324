/*
 * Turns each action on a named screen part into a click breadcrumb and keeps at most one click
 * transaction open. onInteraction records the breadcrumb, then keeps or replaces active_ and
 * rearms the single-shot idle timer. finishActive runs when a different part is used or the timer
 * fires; it stops the timer, then finishes and drops the transaction.
 */
#include "ks_tidewell_app/src/features/crash_reporting/application/user_interaction_recorder.h"

namespace tidewell {

UserInteractionRecorder::UserInteractionRecorder(std::shared_ptr<SentryClient> client)
    : client_(std::move(client)) {
    idleTimer_.setSingleShot(true);
    QObject::connect(&idleTimer_, &QTimer::timeout, [this] { finishActive(); });
}

void UserInteractionRecorder::onInteraction(const QString &elementName) {
    if (elementName.isEmpty()) {
        return;
    }
    recordClick(elementName);
    // A transaction that was already finished elsewhere counts as closed, so acting on the same
    // part opens a fresh one.
    const bool sameOpenTransaction = active_ != nullptr && !active_->isFinished() && activeName_ == elementName;
    if (!sameOpenTransaction) {
        finishActive();
        active_ = client_->startTransaction(elementName, kClickOperation);
        activeName_ = elementName;
    }
    if (active_ != nullptr && client_->options().idleTimeout) {
        idleTimer_.start(*client_->options().idleTimeout);
    }
}

void UserInteractionRecorder::recordClick(const QString &elementName) {
    SentryBreadcrumb click;
    click.timestamp = std::chrono::system_clock::now();
    click.category = kClickCategory;
    click.message = elementName;
    click.type = kUserType;
    client_->addBreadcrumb(std::move(click));
}

void UserInteractionRecorder::finishActive() {
    idleTimer_.stop();
    if (active_ != nullptr) {
        active_->finish();
        active_.reset();
    }
}

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/utils/providers/async_notifier.h"

#include "ks_firmware_loader/src/logging/logger.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tidewell {

class ProviderContainer;

// The base of every action controller: its state is idle, loading or the error of its last run.
// Each operation runs one service call, read from its holder at the call, under guard(); the
// operation itself never fails. A run keeps the controller alive to its end, so a controller
// whose holder is released mid-action is never freed under its work; its late result then
// reaches nobody. Runs may overlap: the last one to end sets the state.
class ActionController : public AsyncNotifier<> {
public:
    // name: the controller's name with a lower-case first letter, as its WARNING lines start.
    ActionController(ProviderContainer &container, QString name);

    const QString &name() const { return name_; }

protected:
    ProviderContainer &container() const { return container_; }
    // The "presentation" logger.
    ks::Logger &logger() const;

    // Logging with INFO lines: `before` (when the operation has one) ahead of the work, `after`
    // once it has ended, whatever the outcome. Name the callable before co_await.
    template <typename Work>
    QCoro::Task<> runReported(std::optional<QString> before, QString after, Work work) {
        const auto keepAlive = shared_from_this();
        if (before) {
            logger().info(*before);
        }
        co_await guard(std::move(work));
        logger().info(after);
    }

    // Logging a failure only: WARNING "<name>: <operation>: " + the error's text form.
    template <typename Work>
    QCoro::Task<> runWarned(QString operation, Work work) {
        const auto keepAlive = shared_from_this();
        co_await guard(std::move(work));
        if (state().hasError()) {
            logger().warning(name_ + QStringLiteral(": ") + operation + QStringLiteral(": ") + state().errorText());
        }
    }

private:
    ProviderContainer &container_;
    QString name_;
};

} // namespace tidewell

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"

#include "ks_tidewell_app/src/common_widgets/bridge/provider_scope.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/detached_task.h"
#include "ks_firmware_loader/src/async/exceptions.h"

namespace tidewell {

ViewModel::ViewModel(QObject *parent) : QObject(parent) {}

void ViewModel::classBegin() {
    const ProviderScope *scope = ProviderScope::of(this);
    // A programming error of the engine's owner; QML gets a warning, never an exception.
    if (scope == nullptr) {
        qWarning("%s: the engine has no ProviderScope", metaObject()->className());
        return;
    }
    container_ = &scope->container();
    watch(*container_);
}

QString ViewModel::cppClassName() const {
    // QML makes a subclass per declaration ("CounterModel_QML_12"); the C++ class names the owner.
    const QMetaObject *meta = metaObject();
    while (meta->superClass() != nullptr && QByteArray(meta->className()).contains("_QML_")) {
        meta = meta->superClass();
    }
    return QString::fromLatin1(meta->className());
}

void ViewModel::keep(ks::Subscription subscription) {
    subscriptions_.push_back(std::move(subscription));
}

ProviderContainer &ViewModel::container() const {
    if (container_ == nullptr) {
        throw ks::StateError(QStringLiteral("View model used before QML began it"));
    }
    return *container_;
}

void ViewModel::launch(std::function<QCoro::Task<>()> start) const {
    // Inside a coroutine, so a failure while starting is caught like one while running.
    auto run = [](std::function<QCoro::Task<>()> starting) -> QCoro::Task<> { co_await starting(); };
    const QString owner = cppClassName();
    ks::runDetached(run(std::move(start)), [owner](const QString &errorText) {
        presentationLogger().severe(owner + QStringLiteral(": ") + errorText);
    });
}

} // namespace tidewell

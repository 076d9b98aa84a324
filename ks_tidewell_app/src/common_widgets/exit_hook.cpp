#include "ks_tidewell_app/src/common_widgets/exit_hook.h"

#include "ks_tidewell_app/src/features/mic_update/application/mic_running_transfer.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_connection_controller.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/detached_task.h"
#include "ks_firmware_loader/src/async/error_text.h"

namespace tidewell {

bool ExitHook::mayClose(QQuickWindow *window) {
    if (released_) {
        return true;
    }
    if (running_) {
        return false;
    }
    if (!container().read(micConnectionRepoProvider)->state() && !connecting()) {
        return true;
    }
    setRunning(true);
    ks::runDetached(releaseThenClose(container(), QPointer<ExitHook>(this), QPointer<QQuickWindow>(window)),
                    [](const QString &error) { presentationLogger().severe(kFailurePrefix + error); });
    return false;
}

// A connect runs on the controller the screens watch, and holds no connection until it ends.
bool ExitHook::connecting() {
    return container().holds(micConnectionControllerProvider) &&
           container().read(micConnectionControllerProvider)->state().isLoading();
}

// Every command of the connect has its own limit, so this wait ends.
QCoro::Task<> ExitHook::connectEnded(std::shared_ptr<MicConnectionController> controller) {
    ks::Completer<> ended;
    const ks::Subscription watching = controller->onChange([held = controller.get(), ended]() mutable {
        if (!held->state().isLoading()) {
            ended.complete();
        }
    });
    if (controller->state().isLoading()) {
        co_await ended;
    }
}

// Never fails. The holders are read before the first wait, so holders is not used after it.
QCoro::Task<> ExitHook::releaseThenClose(ProviderContainer &holders, QPointer<ExitHook> self,
                                         QPointer<QQuickWindow> window) {
    try {
        // Watched while it waits, so the disconnect runs on the controller the screens see.
        const ks::Subscription holding = holders.listen(micConnectionControllerProvider, [] {});
        const std::shared_ptr<MicConnectionController> controller = holders.read(micConnectionControllerProvider);
        const std::shared_ptr<MicRunningTransfer> transfer = holders.read(micRunningTransferProvider);
        const std::shared_ptr<MicConnectionRepo> connection = holders.read(micConnectionRepoProvider);
        if (!connection->state()) {
            // Only a connect that runs leads here without a connection. The watchdog is off from
            // its second command on: a connect that ends connected is released as any connection is.
            co_await connectEnded(controller);
        }
        if (connection->state()) {
            co_await transfer->cancel();
            // Never fails by itself: the controller logs a failed disconnect.
            co_await controller->disconnect();
        }
    } catch (...) {
        presentationLogger().severe(kFailurePrefix + ks::errorText(std::current_exception()));
    }
    if (self) {
        self->released_ = true;
        self->setRunning(false);
    }
    // Queued: a release that failed before its first wait ends inside the closing handler, where
    // a nested close would be lost.
    if (window) {
        QMetaObject::invokeMethod(window.data(), [window] { window->close(); }, Qt::QueuedConnection);
    }
}

void ExitHook::setRunning(bool running) {
    if (running_ != running) {
        running_ = running;
        emit runningChanged();
    }
}

} // namespace tidewell

#include "ks_tidewell_app/src/common_widgets/exit_hook.h"

#include "ks_tidewell_app/src/features/mic_update/application/mic_running_transfer.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_connection_controller.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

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
    if (!container().read(micConnectionRepoProvider)->state()) {
        return true;
    }
    setRunning(true);
    ks::runDetached(releaseThenClose(container(), QPointer<ExitHook>(this), QPointer<QQuickWindow>(window)),
                    [](const QString &error) { presentationLogger().severe(kFailurePrefix + error); });
    return false;
}

// Never fails. The holders are read before the first wait, so holders is not used after it.
QCoro::Task<> ExitHook::releaseThenClose(ProviderContainer &holders, QPointer<ExitHook> self,
                                         QPointer<QQuickWindow> window) {
    try {
        // Watched while it waits, so the disconnect runs on the controller the screens see.
        const ks::Subscription holding = holders.listen(micConnectionControllerProvider, [] {});
        const std::shared_ptr<MicConnectionController> controller = holders.read(micConnectionControllerProvider);
        const std::shared_ptr<MicRunningTransfer> transfer = holders.read(micRunningTransferProvider);
        co_await transfer->cancel();
        // Never fails by itself: the controller logs a failed disconnect.
        co_await controller->disconnect();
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

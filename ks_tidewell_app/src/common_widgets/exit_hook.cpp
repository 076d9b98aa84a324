#include "ks_tidewell_app/src/common_widgets/exit_hook.h"

#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_connection_controller.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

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
    releaseMicrophoneThenClose(window);
    return false;
}

void ExitHook::releaseMicrophoneThenClose(QQuickWindow *window) {
    running_ = true;
    // Watched while it waits, so the disconnect runs on the controller the screens see.
    ks::Subscription holding = container().listen(micConnectionControllerProvider, [] {});
    const std::shared_ptr<MicConnectionController> controller = container().read(micConnectionControllerProvider);
    QPointer<ExitHook> self(this);
    QPointer<QQuickWindow> closing(window);
    launch([controller, holding = std::make_shared<ks::Subscription>(std::move(holding)), self,
            closing]() -> QCoro::Task<> {
        // Never fails: the controller logs a failed disconnect, and the exit goes on.
        co_await controller->disconnect();
        if (self) {
            self->running_ = false;
            self->released_ = true;
        }
        if (closing) {
            closing->close();
        }
    });
}

} // namespace tidewell

#include "ks_tidewell_app/src/features/mic_update/application/mic_error_notice.h"

#include "ks_tidewell_app/src/features/error_notices/presentation/show_error_controller.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/detached_task.h"

namespace tidewell {

void showMicErrorNotice(ProviderContainer &container, const QString &text) {
    const std::shared_ptr<ks::Logger> logger = container.read(applicationLoggerProvider);
    // The controller keeps itself alive until the text is handed on, and never fails.
    ks::runDetached(container.read(showErrorControllerProvider)->show(text),
                    [logger](const QString &failure) { logger->warning(failure); });
}

} // namespace tidewell

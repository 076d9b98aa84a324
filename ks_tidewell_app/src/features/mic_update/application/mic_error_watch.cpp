/*
 * Links a connected target's stream errors to the teardown of the connection. start subscribes a
 * handler that reaches the target only through a weak pointer. onError logs the error at SEVERE,
 * empties the found microphone list, releases or closes the target and shows the lost-connection
 * notice.
 */
#include "ks_tidewell_app/src/features/mic_update/application/mic_error_watch.h"

#include "ks_tidewell_app/src/features/mic_update/application/mic_error_notice.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_list_repo.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/error_text.h"

namespace tidewell {

ks::Subscription MicErrorWatch::start(ProviderContainer &container, const std::shared_ptr<ks::MicTarget> &target) {
    // Weak: the target's own stream holds this handler. The target may go when the handler
    // ends, inside its own delivery, which its stream and reader allow for.
    return target->stream().listen(
        {}, [container = &container, weak = std::weak_ptr<ks::MicTarget>(target)](const std::exception_ptr &error) {
            // An error that arrives after the target is gone does nothing.
            if (const std::shared_ptr<ks::MicTarget> held = weak.lock()) {
                onError(*container, held, error);
            }
        });
}

void MicErrorWatch::onError(ProviderContainer &container, const std::shared_ptr<ks::MicTarget> &target,
                            const std::exception_ptr &error) {
    container.read(applicationLoggerProvider)->severe(ks::errorText(error));
    container.read(micListRepoProvider)->clear();
    const std::shared_ptr<MicConnectionRepo> connection = container.read(micConnectionRepoProvider);
    // Only a connection that holds this very target is cleared; a target from a connect still in
    // progress or already replaced is just closed.
    if (connection->holds(*target)) {
        connection->clear();
    } else {
        target->close();
    }
    // The notice is handed on without waiting, so the handler returns inside the stream's
    // delivery.
    showMicErrorNotice(container, kConnectionLost);
}

} // namespace tidewell

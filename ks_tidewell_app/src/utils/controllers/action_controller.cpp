/*
 * Keeps the container and name for derived controllers, and reads the presentation logger from its
 * holder on each call.
 */
#include "ks_tidewell_app/src/utils/controllers/action_controller.h"

#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

ActionController::ActionController(ProviderContainer &container, QString name)
    : container_(container), name_(std::move(name)) {}

ks::Logger &ActionController::logger() const {
    return *container_.read(presentationLoggerProvider);
}

} // namespace tidewell

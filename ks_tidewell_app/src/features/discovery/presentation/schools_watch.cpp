/*
 * Subscribes to the repository's schools stream and forwards each list to the given callback.
 * Stream errors and setup failures are both logged SEVERE with the error's text.
 */
#include "ks_tidewell_app/src/features/discovery/presentation/schools_watch.h"

#include "ks_tidewell_app/src/features/schools/data/school_repository.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/error_text.h"

namespace tidewell {

namespace {

void logFailure(const std::exception_ptr &error) {
    presentationLogger().severe(QStringLiteral("School list: ") + ks::errorText(error));
}

} // namespace

void SchoolsWatch::start(ProviderContainer &container, OnSchools onSchools) {
    // A throw from reading the provider or subscribing is caught and logged, so the caller carries
    // on with no list.
    try {
        // The repository is kept in a member beside the subscription, so it stays alive while the
        // stream runs.
        repository_ = container.read(schoolRepositoryProvider);
        SchoolsListener listener;
        listener.onData = std::move(onSchools);
        listener.onError = logFailure;
        subscription_ = repository_->schoolsStream(std::move(listener));
    } catch (...) {
        logFailure(std::current_exception());
    }
}

} // namespace tidewell

/*
 * Keeps the progress ring's waiting flag and last percentage in step with the update progress
 * repository. watch subscribes to the provider and also reads it once at once; each read derives
 * both values afresh and then emits changed.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_update_progress_model.h"

#include "ks_tidewell_app/src/features/mic_update/data/mic_update_progress_repo.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

void MicUpdateProgressModel::watch(ProviderContainer &container) {
    // The follow call just below covers the state that exists before any change is reported.
    keep(container.listen(micUpdateProgressRepoProvider, [this, &container] { follow(container); }));
    follow(container);
}

void MicUpdateProgressModel::follow(ProviderContainer &container) {
    const AsyncValue<ks::MicLoaderEvent> &value = container.read(micUpdateProgressRepoProvider)->state();
    waiting_ = value.isLoading();
    if (value.hasData()) {
        // Only a progress event moves the percentage. Any other event, a loading state or an error
        // leaves the last one, so 42.5 stays shown after a status event.
        if (const auto *progress = std::get_if<ks::UpdateProgress>(&*value.value())) {
            lastPercent_ = progress->percent();
        }
    }
    emit changed();
}

} // namespace tidewell

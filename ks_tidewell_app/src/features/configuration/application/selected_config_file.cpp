/*
 * Promotes the pending configuration file to chosen, clears both slots, and provides one instance
 * kept for the run.
 */
#include "ks_tidewell_app/src/features/configuration/application/selected_config_file.h"

namespace tidewell {

void SelectedConfigFile::choosePending() {
    if (pending_) {
        // Exchange empties pending, so repeating the call keeps the choice as it is.
        chosen_ = std::exchange(pending_, std::nullopt);
    }
}

void SelectedConfigFile::clear() {
    chosen_.reset();
    pending_.reset();
}

const Provider<SelectedConfigFile> selectedConfigFileProvider{
    QStringLiteral("selectedConfigFileProvider"), ProviderLifetime::keptForRun,
    [](ProviderRef &) { return std::make_shared<SelectedConfigFile>(); }};

} // namespace tidewell

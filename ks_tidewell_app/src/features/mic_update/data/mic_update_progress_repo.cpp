#include "ks_tidewell_app/src/features/mic_update/data/mic_update_progress_repo.h"

namespace tidewell {

void MicUpdateProgressRepo::addUpdateStream(ks::BroadcastStream<ks::MicLoaderEvent> &stream) {
    // The repository lives for the whole run and ends the relay when it goes, so the handlers
    // may hold it by pointer.
    relay_ = stream.listen(
        [this](const ks::MicLoaderEvent &event) { setState(AsyncValue<ks::MicLoaderEvent>::data(event)); },
        [this](const std::exception_ptr &error) { setState(AsyncValue<ks::MicLoaderEvent>::error(error)); },
        [this] { relay_ = ks::Subscription(); });
}

const Provider<MicUpdateProgressRepo> micUpdateProgressRepoProvider{
    QStringLiteral("micUpdateProgressRepoProvider"), ProviderLifetime::keptForRun,
    [](ProviderRef &) { return std::make_shared<MicUpdateProgressRepo>(); }};

} // namespace tidewell

/*
 * Shows the progress of the repository's sweeps and cancels them. watch() keeps the repository
 * provider listened to, so the instance it reads remains the one the sweeps use. A relay then
 * turns each progress record into a ring value. cancel() asks that same repository to stop.
 */
#include "ks_tidewell_app/src/features/discovery/presentation/discovery_status_model.h"

#include "ks_tidewell_app/src/features/discovery/data/ks_device_repository.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

namespace {

double ringValue(const DiscoveryProgress &progress) {
    // Guards against a division by zero before the first address is known.
    if (progress.total == 0) {
        return 0;
    }
    // Each address counts twice, once when sent and once when done; for example, total 4, sent 4
    // and done 2 give 6 divided by 8, which is 0.75.
    return static_cast<double>(progress.sent + progress.done) / (2.0 * progress.total);
}

} // namespace

DiscoveryStatusModel::DiscoveryStatusModel(QObject *parent) : ViewModel(parent) {}

DiscoveryStatusModel::~DiscoveryStatusModel() = default;

void DiscoveryStatusModel::watch(ProviderContainer &container) {
    // The empty listener holds the provider watched, so it is not released while this model lives.
    keep(container.listen(deviceRepositoryProvider, [] {}));
    repository_ = container.read(deviceRepositoryProvider);
    progress_ = std::make_unique<ks::EventRelay>(
        repository_->discoveryProgress(), [](const DiscoveryProgress &progress) { return QVariant(ringValue(progress)); });
    connect(progress_.get(), &ks::EventRelay::event, this, &DiscoveryStatusModel::showProgress);
}

void DiscoveryStatusModel::showProgress(const QVariant &record) {
    hasProgress_ = true;
    value_ = record.toDouble();
    emit progressChanged();
}

void DiscoveryStatusModel::cancel() {
    // Copied so that the launched task owns the repository even if this model goes away first.
    const auto repository = repository_;
    launch([repository] { return repository->cancelScan(); });
    // Marked cancelled at once, without waiting for cancelScan to finish.
    cancelled_ = true;
    emit cancelledChanged();
}

} // namespace tidewell

/*
 * Refreshes one device by handing the shared device repository a one-element address list; the
 * provider builds it from the repository provider and releases it when unwatched.
 */
#include "ks_tidewell_app/src/features/configuration/data/repository_device_refresher.h"

#include "ks_tidewell_app/src/features/discovery/data/ks_device_repository.h"
#include "ks_tidewell_app/src/utils/providers/provider_ref.h"

namespace tidewell {

QCoro::Task<> RepositoryDeviceRefresher::refreshDevice(QHostAddress address) {
    return refreshOne(repository_, std::move(address));
}

// Static and taking the repository by value, so the coroutine frame holds its own shared_ptr and
// the repository stays alive if this refresher is destroyed mid-wait.
QCoro::Task<> RepositoryDeviceRefresher::refreshOne(std::shared_ptr<DeviceRepository> repository,
                                                    QHostAddress address) {
    QList<QHostAddress> addresses{std::move(address)};
    auto refreshing = repository->refreshDevices(std::move(addresses));
    co_await std::move(refreshing);
}

const Provider<DeviceRefresher> deviceRefresherProvider{
    QStringLiteral("deviceRefresherProvider"), ProviderLifetime::releasedWhenUnwatched, [](ProviderRef &ref) {
        return std::make_shared<RepositoryDeviceRefresher>(ref.read(deviceRepositoryProvider));
    }};

} // namespace tidewell

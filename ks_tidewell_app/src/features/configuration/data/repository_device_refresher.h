/*
 * Declares the refresher that forwards one address to DeviceRepository, which it holds by shared
 * ownership.
 */
#pragma once

#include "ks_tidewell_app/src/features/configuration/domain/device_refresher.h"

#include <memory>

namespace tidewell {

// A forward declaration suffices, as only a shared_ptr to it is held.
class DeviceRepository;

// A one-address sweep of the device repository.
class RepositoryDeviceRefresher : public DeviceRefresher {
public:
    explicit RepositoryDeviceRefresher(std::shared_ptr<DeviceRepository> repository)
        : repository_(std::move(repository)) {}

    QCoro::Task<> refreshDevice(QHostAddress address) override;

private:
    static QCoro::Task<> refreshOne(std::shared_ptr<DeviceRepository> repository, QHostAddress address);

    std::shared_ptr<DeviceRepository> repository_;
};

} // namespace tidewell

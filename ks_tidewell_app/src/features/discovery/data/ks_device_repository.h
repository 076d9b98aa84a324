#pragma once

#include "ks_tidewell_app/src/features/discovery/domain/device_repository.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include "ks_firmware_loader/src/logging/logger.h"

#include <memory>

namespace tidewell {

class DeviceRepositoryContext;
class ProviderContainer;

// Sweeps schools and addresses with the device scanner and merges what it finds into the device
// list and the store. Every operation copies what it needs before its first wait, so it runs
// on when this instance is released.
class KSDeviceRepository : public DeviceRepository {
public:
    // The container must outlive the operations; the logger is the "data" logger.
    KSDeviceRepository(ProviderContainer &container, ks::Logger &logger);

    QCoro::Task<> scanSchool(QList<QHostAddress> addresses, qint64 schoolId) override;
    // An address that no stored device has, or whose device has no school, is skipped.
    QCoro::Task<> refreshDevices(QList<QHostAddress> addresses) override;
    // Fails with "No schoold found where we should see one!!" for an id not in the store; the
    // schools after a failed one are not refreshed.
    QCoro::Task<> refreshSchools(QList<qint64> schoolIds) override;
    QCoro::Task<int> clearSchool(qint64 schoolId) override;
    QCoro::Task<> cancelScan() override;
    ks::BroadcastStream<DiscoveryProgress> &discoveryProgress() override;
    // A failure leaves the list as it was and is logged SEVERE.
    void initFromDB() override;

private:
    std::shared_ptr<DeviceRepositoryContext> context_;
};

// A new repository with the "data" logger; released when unwatched, so while nothing watches
// it each reader gets its own instance.
extern const Provider<DeviceRepository> deviceRepositoryProvider;

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/features/discovery/domain/discovery_progress.h"

#include "ks_firmware_loader/src/async/broadcast_stream.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>

namespace tidewell {

// Turns network sweeps into the device list and the stored devices.
class DeviceRepository {
public:
    virtual ~DeviceRepository() = default;

    // Sweeps the addresses for the stored school with that id. Fails with "School not found"
    // when there is none.
    virtual QCoro::Task<> scanSchool(QList<QHostAddress> addresses, qint64 schoolId) = 0;
    // Sweeps each address that a stored device of a stored school has, all at once; fails with
    // one error gathering the failed addresses' errors.
    virtual QCoro::Task<> refreshDevices(QList<QHostAddress> addresses) = 0;
    // Sweeps the stored devices of each school in turn, after marking them offline.
    virtual QCoro::Task<> refreshSchools(QList<qint64> schoolIds) = 0;
    // Removes the listed devices of the school from the list and the store; gives how many the
    // store removed.
    virtual QCoro::Task<int> clearSchool(qint64 schoolId) = 0;
    // Stops the sweep this instance started last, if it still runs.
    virtual QCoro::Task<> cancelScan() = 0;
    // The progress of every sweep; a listener hears only what comes after it listened.
    virtual ks::BroadcastStream<DiscoveryProgress> &discoveryProgress() = 0;
    // Replaces the device list with the stored devices, in the background.
    virtual void initFromDB() = 0;
};

} // namespace tidewell

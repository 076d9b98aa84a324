#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>

#include <memory>
#include <vector>

namespace tidewell {

class DeviceRepositoryContext;
class FoundDeviceMerge;
class SchoolDB;

// One sweep of addresses for a school: each device found goes into the device list at once,
// and what was found is stored in one put at the end. Owns what it needs, so it runs on when
// the repository that started it is released.
class SchoolSweep {
public:
    // Fails with the bare text "Address list empty, scan of <name> aborted. Try doing a new scan
    // first" for no address, with the scanner's or the product map's error before any address
    // is queried, with the bare text "Scanning Error" when the scan fails (nothing is stored),
    // or with the store's error when storing fails (the list already shows the devices).
    static QCoro::Task<> run(std::shared_ptr<DeviceRepositoryContext> context, QList<QHostAddress> addresses,
                             std::shared_ptr<SchoolDB> school);

private:
    // A device that cannot be merged is logged and left out.
    static void merge(DeviceRepositoryContext &context, const FoundDeviceMerge &merge, const ks::KSDevice &device,
                      std::vector<DeviceDBPtr> &found, qint64 schoolId);
};

} // namespace tidewell

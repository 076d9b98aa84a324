#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/features/discovery/data/found_device_merge.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/scanner/ks_device_scanner.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>

#include <memory>
#include <optional>
#include <vector>

namespace tidewell {

class DeviceRepositoryContext;
class ObjectBox;
class SchoolDB;

// One sweep of addresses for a school: each device found goes into the device list at once,
// and what was found new or changed is stored in one put at the end. Owns what it needs, so it runs on when
// the repository that started it is released.
class SchoolSweep {
public:
    // Fails with the bare text "Address list empty, scan of <name> aborted. Try doing a new scan
    // first" for no address, with the scanner's, the product map's or the store's error before
    // any address is queried, with the bare text "Scanning Error" when the scan fails (nothing is stored),
    // or with the store's error when storing fails (the list already shows the devices).
    static QCoro::Task<> run(std::shared_ptr<DeviceRepositoryContext> context, QList<QHostAddress> addresses,
                             std::shared_ptr<SchoolDB> school);

private:
    SchoolSweep(std::shared_ptr<DeviceRepositoryContext> context, QList<QHostAddress> addresses,
                std::shared_ptr<SchoolDB> school);

    QCoro::Task<> sweep();
    QCoro::Task<> prepare();
    // Until the scan's stream ends; the scanner is dropped then.
    QCoro::Task<> scan();
    QCoro::Task<> storeFound();
    void onEvent(const ks::ScannerEvent &event);
    void onError();
    void onDone();
    // A device that cannot be merged is logged and left out.
    void merge(const ks::KSDevice &device);
    ks::Logger &logger() const;

    std::shared_ptr<DeviceRepositoryContext> context_;
    const QList<QHostAddress> addresses_;
    std::shared_ptr<SchoolDB> school_;
    std::shared_ptr<ObjectBox> store_;
    std::shared_ptr<ks::KSDeviceScanner> scanner_;
    std::optional<FoundDeviceMerge> merger_;
    std::vector<DeviceDBPtr> found_;
    std::vector<DeviceDBPtr> changed_;
    ks::Completer<> ended_;
};

} // namespace tidewell

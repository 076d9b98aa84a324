#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/features/discovery/data/school_devices_by_mac.h"

#include "ks_firmware_loader/src/logging/logger.h"
#include "ks_firmware_loader/src/models/ks_device.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace tidewell {

class SchoolDB;

struct FoundDevice {
    DeviceDBPtr entry;
    // New, or its stored values changed: only then does the store need it written.
    bool changed = true;
};

// Turns a device found in a school into its device list entry: the school's stored record of
// the device brought up to date, or a new record.
class FoundDeviceMerge {
public:
    FoundDeviceMerge(nlohmann::ordered_json productMap, std::shared_ptr<SchoolDB> school,
                     SchoolDevicesByMac storedDevices, ks::Logger &logger);

    // The entry, with the product map's names and the status online (bootloader for a device
    // found in its bootloader). A stored record keeps its store id; found in its bootloader it
    // takes only blVer, else the scanned values unless they already agree. Fails with
    // "Missing product map" or the product map's look-up error.
    FoundDevice entryFor(const ks::KSDevice &device) const;

private:
    DeviceDBPtr candidateFor(const ks::KSDevice &device) const;
    // The first stored device of the school whose MAC text ends like the candidate's.
    DeviceDBPtr storedDevice(const DeviceDB &candidate) const;

    nlohmann::ordered_json productMap_;
    std::shared_ptr<SchoolDB> school_;
    SchoolDevicesByMac storedDevices_;
    ks::Logger *logger_;
};

} // namespace tidewell

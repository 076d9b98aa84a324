#include "ks_tidewell_app/src/features/discovery/data/school_devices_by_mac.h"

namespace tidewell {

SchoolDevicesByMac::SchoolDevicesByMac(std::vector<DeviceDBPtr> devices) : devices_(std::move(devices)) {
    // Backwards, so the lowest id of each key is the one that stays.
    for (auto it = devices_.rbegin(); it != devices_.rend(); ++it) {
        if ((*it)->mac.size() >= kKeyLength) {
            byKey_[(*it)->mac.right(kKeyLength)] = *it;
        }
    }
}

DeviceDBPtr SchoolDevicesByMac::firstEndingWith(const QString &suffix) const {
    if (suffix.size() == kKeyLength) {
        return byKey_.value(suffix);
    }
    for (const DeviceDBPtr &device : devices_) {
        if (device->mac.endsWith(suffix)) {
            return device;
        }
    }
    return nullptr;
}

} // namespace tidewell

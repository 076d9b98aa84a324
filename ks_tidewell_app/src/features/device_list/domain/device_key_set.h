#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"

#include <unordered_set>

namespace tidewell {

// Devices keyed as their equality keys them (MAC and schoolRef), for look-ups in one step. It
// points at the records it was given: they must outlive it.
class DeviceKeySet {
public:
    template <typename Range>
    explicit DeviceKeySet(const Range &devices) {
        for (const DeviceDBPtr &device : devices) {
            add(*device);
        }
    }
    DeviceKeySet() = default;

    void add(const DeviceDB &device) { keys_.insert(&device); }
    bool contains(const DeviceDB &device) const { return keys_.contains(&device); }
    bool empty() const { return keys_.empty(); }

private:
    struct Hash {
        std::size_t operator()(const DeviceDB *device) const noexcept { return qHash(*device); }
    };
    struct Equal {
        bool operator()(const DeviceDB *a, const DeviceDB *b) const noexcept { return *a == *b; }
    };

    std::unordered_set<const DeviceDB *, Hash, Equal> keys_;
};

} // namespace tidewell

/*
 * Merges a scanned device into a school's stored records. candidateFor builds a fresh record from
 * the scan and the product map, and storedDevice finds a stored match by MAC ending. entryFor
 * copies that match, updates it from the candidate and sets the status. The changed flag compares
 * the result with the untouched stored record, so callers write only records that differ.
 */
#include "ks_tidewell_app/src/features/discovery/data/found_device_merge.h"

#include "ks_tidewell_app/src/features/database/domain/school_db.h"
#include "ks_tidewell_app/src/features/device_list/domain/product_map_lookup.h"

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/text/address_text.h"

namespace tidewell {

namespace {

// A device counts as in its bootloader by its dynamic type alone.
bool inBootloader(const ks::KSDevice &device) { return dynamic_cast<const ks::BLDevice *>(&device) != nullptr; }

// Copies the fields a normal scan reports; store id, school link and blVer stay as stored.
void takeScannedValues(DeviceDB &stored, const DeviceDB &candidate) {
    stored.name = candidate.name;
    stored.type = candidate.type;
    stored.mac = candidate.mac;
    stored.cfgVer = candidate.cfgVer;
    stored.caclVer = candidate.caclVer;
    stored.fwVer = candidate.fwVer;
    stored.ip = candidate.ip;
}

// What the store holds of a device is the same for both.
bool sameStoredValues(const DeviceDB &a, const DeviceDB &b) {
    return a.mac == b.mac && a.matches(b) && a.school.targetId() == b.school.targetId();
}

} // namespace

FoundDeviceMerge::FoundDeviceMerge(nlohmann::ordered_json productMap, std::shared_ptr<SchoolDB> school,
                                   SchoolDevicesByMac storedDevices, ks::Logger &logger)
    : productMap_(std::move(productMap)), school_(std::move(school)), storedDevices_(std::move(storedDevices)),
      logger_(&logger) {}

FoundDevice FoundDeviceMerge::entryFor(const ks::KSDevice &device) const {
    const bool bootloader = inBootloader(device);
    const DeviceDBPtr candidate = candidateFor(device);
    const DeviceDBPtr stored = storedDevice(*candidate);
    // A copy: the stored record answers every device found like it in this sweep.
    DeviceDBPtr entry = stored ? std::make_shared<DeviceDB>(*stored) : nullptr;
    if (!entry) {
        logger_->config(QStringLiteral("put device: %1 into school id: %2")
                            .arg(ks::describeAddress(candidate->ip))
                            .arg(school_->schoolId));
        entry = candidate;
    } else {
        // Product-map fields always come from the candidate, so a changed map reaches even an
        // otherwise unchanged device.
        entry->hwdevtype = candidate->hwdevtype;
        entry->displayName = candidate->displayName;
        entry->renameApi = candidate->renameApi;
        // Taking only blVer keeps the stored full MAC rather than the bootloader's shorter one.
        if (bootloader) {
            entry->blVer = candidate->blVer;
        } else if (!entry->matches(*candidate)) {
            takeScannedValues(*entry, *candidate);
        }
    }
    entry->status = bootloader ? DeviceStatus::bootloader : DeviceStatus::online;
    // Every new device is marked changed; a stored one is marked changed only when
    // sameStoredValues fails against the untouched original.
    return FoundDevice{entry, !stored || !sameStoredValues(*entry, *stored)};
}

DeviceDBPtr FoundDeviceMerge::candidateFor(const ks::KSDevice &device) const {
    const DeviceDBPtr candidate = DeviceDB::fromKSDevice(device);
    if (productMap_.is_null()) {
        throw ks::Exception(QStringLiteral("Missing product map"));
    }
    const ProductMapEntry product = ProductMapLookup::product(productMap_, candidate->type);
    if (product.hwdevtype) {
        candidate->hwdevtype = product.hwdevtype;
    }
    // When the map has no display name, the device's type text is shown.
    candidate->displayName = product.displayName.value_or(candidate->type);
    candidate->renameApi = product.renameApi;
    // Both the numeric school reference and the relation target are set, so the record links to
    // the school through either.
    candidate->schoolRef = school_->schoolId;
    candidate->school.setTarget(school_);
    return candidate;
}

DeviceDBPtr FoundDeviceMerge::storedDevice(const DeviceDB &candidate) const {
    // The low four octets of a MAC text: all that a device in its bootloader reports.
    return storedDevices_.firstEndingWith(candidate.mac.right(SchoolDevicesByMac::kKeyLength));
}

} // namespace tidewell

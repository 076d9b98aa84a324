/*
 * Splits the published device list into highlighted and other devices by the filter map. split
 * looks the filter's values up once into Tests and drops the devices of hidden schools. It
 * highlights the devices that pass both tests and hands the rest to notEqualToAny, which leaves
 * out any that equal a highlighted record.
 */
#include "ks_tidewell_app/src/features/device_list/domain/device_list_splitter.h"

#include "ks_tidewell_app/src/features/device_list/domain/device_key_set.h"

namespace tidewell {

namespace {

const DeviceListFilterMapValue *valueOf(const DeviceListFilterMap &filter, const QString &key) {
    const auto found = filter.find(key);
    return found == filter.end() ? nullptr : &found->second;
}

} // namespace

// Holds pointers into the filter map, so it must not outlive the map; the configuration revision
// is turned to text here, once per split.
DeviceListSplitter::Tests::Tests(const DeviceListFilterMap &filter)
    : firmware(valueOf(filter, DeviceListFilterKeys::firmwareFilter)),
      configuration(valueOf(filter, DeviceListFilterKeys::configFileFilter)) {
    const auto *hiddenValue = valueOf(filter, DeviceListFilterKeys::hideSchoolId);
    // A hideSchoolId entry of another type hides nothing.
    hidden = hiddenValue ? std::get_if<HiddenSchoolIds>(hiddenValue) : nullptr;
    const auto *info = configuration ? std::get_if<ks::ConfigInfo>(configuration) : nullptr;
    if (info) {
        revision = info->revision().toString();
    }
}

DeviceListSplit DeviceListSplitter::split(const DeviceListEntries &devices, const DeviceListFilterMap &filter) {
    if (filter.empty()) {
        return {devices, {}};
    }
    const Tests tests(filter);
    DeviceListSplit split;
    // Visible devices that are not highlighted themselves.
    std::vector<const DeviceDBPtr *> candidates;
    // candidates keeps pointers into devices, which stays alive for the whole split.
    for (const DeviceDBPtr &device : devices) {
        if (isHidden(*device, tests)) {
            continue;
        }
        if (passesFirmware(*device, tests) && passesConfiguration(*device, tests)) {
            split.highlighted.push_back(device);
        } else {
            candidates.push_back(&device);
        }
    }
    split.others = notEqualToAny(candidates, split.highlighted);
    return split;
}

// By equality, not identity: a device listed twice stays out of the others when either copy is
// highlighted. The smaller group goes in the hash set, the larger one is looked up in it.
DeviceListEntries DeviceListSplitter::notEqualToAny(const std::vector<const DeviceDBPtr *> &candidates,
                                                    const DeviceListEntries &highlighted) {
    DeviceListEntries others;
    // With 2 highlighted and 100 candidates, a set of 2 is built and probed 100 times; with the
    // counts swapped, the second path builds a set of the 2 candidates instead.
    if (highlighted.size() <= candidates.size()) {
        const DeviceKeySet highlightedKeys(highlighted);
        for (const DeviceDBPtr *candidate : candidates) {
            if (!highlightedKeys.contains(**candidate)) {
                others.push_back(*candidate);
            }
        }
        return others;
    }
    DeviceKeySet candidateKeys;
    for (const DeviceDBPtr *candidate : candidates) {
        candidateKeys.add(**candidate);
    }
    // Only the highlighted records equal to some candidate are kept, so the last loop probes a set
    // no larger than the candidates.
    DeviceKeySet copiesHighlighted;
    for (const DeviceDBPtr &device : highlighted) {
        if (candidateKeys.contains(*device)) {
            copiesHighlighted.add(*device);
        }
    }
    for (const DeviceDBPtr *candidate : candidates) {
        if (copiesHighlighted.empty() || !copiesHighlighted.contains(**candidate)) {
            others.push_back(*candidate);
        }
    }
    return others;
}

bool DeviceListSplitter::isHidden(const DeviceDB &device, const Tests &tests) {
    return tests.hidden && tests.hidden->contains(device.schoolRef);
}

bool DeviceListSplitter::passesFirmware(const DeviceDB &device, const Tests &tests) {
    if (!tests.firmware) {
        return true;
    }
    // A firmwareFilter value of another type lets no device pass.
    const auto *hwdevtype = std::get_if<QString>(tests.firmware);
    return hwdevtype && device.hwdevtype == *hwdevtype;
}

bool DeviceListSplitter::passesConfiguration(const DeviceDB &device, const Tests &tests) {
    if (!tests.configuration) {
        return true;
    }
    const auto *info = std::get_if<ks::ConfigInfo>(tests.configuration);
    // The device type must match. A device with no cfgVer passes on its type alone; otherwise its
    // cfgVer must equal the revision text. revision is set whenever info is, so the dereference
    // comes only after the type check.
    return info && device.hwdevtype == info->devTypeId() && (!device.cfgVer || *device.cfgVer == *tests.revision);
}

} // namespace tidewell

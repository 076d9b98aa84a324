#include "ks_tidewell_app/src/features/device_list/domain/device_list_splitter.h"

#include "ks_tidewell_app/src/features/device_list/domain/device_key_set.h"

namespace tidewell {

namespace {

const DeviceListFilterMapValue *valueOf(const DeviceListFilterMap &filter, const QString &key) {
    const auto found = filter.find(key);
    return found == filter.end() ? nullptr : &found->second;
}

bool isHidden(const DeviceDB &device, const DeviceListFilterMap &filter) {
    const auto *value = valueOf(filter, DeviceListFilterKeys::hideSchoolId);
    const auto *ids = value ? std::get_if<HiddenSchoolIds>(value) : nullptr;
    return ids && ids->contains(device.schoolRef);
}

} // namespace

DeviceListSplit DeviceListSplitter::split(const DeviceListEntries &devices, const DeviceListFilterMap &filter) {
    if (filter.empty()) {
        return {devices, {}};
    }
    DeviceListSplit split;
    std::vector<const DeviceDBPtr *> visible;
    visible.reserve(devices.size());
    // By equality, not identity: a device listed twice stays out of the others when either copy is highlighted.
    DeviceKeySet highlighted;
    for (const DeviceDBPtr &device : devices) {
        if (isHidden(*device, filter)) {
            continue;
        }
        visible.push_back(&device);
        if (passesFirmware(*device, filter) && passesConfiguration(*device, filter)) {
            split.highlighted.push_back(device);
            highlighted.add(*device);
        }
    }
    for (const DeviceDBPtr *device : visible) {
        if (!highlighted.contains(**device)) {
            split.others.push_back(*device);
        }
    }
    return split;
}

bool DeviceListSplitter::passesFirmware(const DeviceDB &device, const DeviceListFilterMap &filter) {
    const auto *value = valueOf(filter, DeviceListFilterKeys::firmwareFilter);
    if (!value) {
        return true;
    }
    const auto *hwdevtype = std::get_if<QString>(value);
    return hwdevtype && device.hwdevtype == *hwdevtype;
}

bool DeviceListSplitter::passesConfiguration(const DeviceDB &device, const DeviceListFilterMap &filter) {
    const auto *value = valueOf(filter, DeviceListFilterKeys::configFileFilter);
    if (!value) {
        return true;
    }
    const auto *info = std::get_if<ks::ConfigInfo>(value);
    return info && device.hwdevtype == info->devTypeId() &&
           (!device.cfgVer || *device.cfgVer == info->revision().toString());
}

} // namespace tidewell

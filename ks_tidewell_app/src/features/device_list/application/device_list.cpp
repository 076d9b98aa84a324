#include "ks_tidewell_app/src/features/device_list/application/device_list.h"

#include "ks_tidewell_app/src/features/device_list/domain/device_status_extension.h"

#include <algorithm>

namespace tidewell {

namespace {

// The low four octets of a MAC text: all that a device in its bootloader reports.
constexpr qsizetype kMacSuffixLength = 11;

bool sameMerged(const DeviceDB &a, const DeviceDB &b) {
    // Views, not copies: the merge runs for every entry of the list on every found device.
    return a.schoolRef == b.schoolRef &&
           QStringView(a.mac).right(kMacSuffixLength) == QStringView(b.mac).right(kMacSuffixLength);
}

bool holdsEqual(const std::vector<DeviceDBPtr> &devices, const DeviceDB &device) {
    return std::any_of(devices.begin(), devices.end(), [&](const DeviceDBPtr &other) { return *other == device; });
}

} // namespace

void DeviceList::update(const std::vector<DeviceDBPtr> &devices) {
    std::vector<DeviceDBPtr> list = state();
    for (const DeviceDBPtr &device : devices) {
        const auto listed = std::find_if(list.begin(), list.end(),
                                         [&](const DeviceDBPtr &entry) { return sameMerged(*entry, *device); });
        if (listed == list.end()) {
            list.push_back(device);
            continue;
        }
        if (!device->displayName) {
            device->displayName = (*listed)->displayName;
        }
        if (!device->hwdevtype) {
            device->hwdevtype = (*listed)->hwdevtype;
        }
        *listed = device;
    }
    setState(std::move(list));
}

void DeviceList::setDeviceStatus(const std::vector<DeviceDBPtr> &devices, DeviceStatus status) {
    for (const DeviceDBPtr &listed : state()) {
        if (holdsEqual(devices, *listed)) {
            listed->status = status;
        }
    }
    setState(state());
}

void DeviceList::setUpdateState(const QHostAddress &address, const ks::UpdateStatus &status) {
    const std::vector<DeviceDBPtr> &list = state();
    const auto found = std::find_if(list.begin(), list.end(), [&](const DeviceDBPtr &d) { return d->ip == address; });
    if (found == list.end()) {
        return;
    }
    (*found)->status = DeviceStatusExtension::fromUpdateStatus(status);
    setState(list);
}

DeviceDBPtr DeviceList::entryOf(const DeviceDB &record) const {
    const std::vector<DeviceDBPtr> &list = state();
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const DeviceDBPtr &d) { return sameMerged(*d, record); });
    return found == list.end() ? nullptr : *found;
}

void DeviceList::setUpdateStateOf(const DeviceDB &record, const ks::UpdateStatus &status) {
    const DeviceDBPtr entry = entryOf(record);
    if (!entry) {
        return;
    }
    entry->status = DeviceStatusExtension::fromUpdateStatus(status);
    setState(state());
}

void DeviceList::removeDevices(const std::vector<DeviceDBPtr> &devices) {
    std::vector<DeviceDBPtr> list = state();
    std::erase_if(list, [&](const DeviceDBPtr &listed) { return holdsEqual(devices, *listed); });
    setState(std::move(list));
}

const Provider<DeviceList> deviceListProvider{QStringLiteral("deviceListProvider"),
                                              ProviderLifetime::releasedWhenUnwatched,
                                              [](ProviderRef &) { return std::make_shared<DeviceList>(); }};

} // namespace tidewell

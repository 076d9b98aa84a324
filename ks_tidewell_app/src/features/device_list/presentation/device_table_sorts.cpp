#include "ks_tidewell_app/src/features/device_list/presentation/device_table_sorts.h"

#include "ks_tidewell_app/src/utils/ipv4_extensions.h"

#include <algorithm>

namespace tidewell::DeviceTableSorts {

namespace {

template <typename Key>
void sortBy(std::vector<DeviceDBPtr> &devices, Key key) {
    std::stable_sort(devices.begin(), devices.end(),
                     [&key](const DeviceDBPtr &a, const DeviceDBPtr &b) { return key(*a) < key(*b); });
}

bool lowerLess(const QString &a, const QString &b) {
    return QString::compare(a.toLower(), b.toLower(), Qt::CaseSensitive) < 0;
}

quint32 addressNumber(const DeviceDB &device) {
    // A device without an IPv4 address sorts first rather than failing the whole table.
    return device.ip.protocol() == QAbstractSocket::IPv4Protocol ? InternetAddressExtension::toInt(device.ip) : 0;
}

} // namespace

void sortName(std::vector<DeviceDBPtr> &devices) {
    std::stable_sort(devices.begin(), devices.end(),
                     [](const DeviceDBPtr &a, const DeviceDBPtr &b) { return lowerLess(a->name, b->name); });
}

void sortIP(std::vector<DeviceDBPtr> &devices) {
    sortBy(devices, addressNumber);
}

void sortModel(std::vector<DeviceDBPtr> &devices) {
    std::stable_sort(devices.begin(), devices.end(),
                     [](const DeviceDBPtr &a, const DeviceDBPtr &b) { return lowerLess(a->type, b->type); });
}

} // namespace tidewell::DeviceTableSorts

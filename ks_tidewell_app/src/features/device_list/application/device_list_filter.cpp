/*
 * Keeps the filter map as published state. Each add or remove copies the current map, changes the
 * copy and publishes it. The hideSchoolId key holds a set of ids that grows across calls; any
 * other key holds a single value that each add replaces.
 */
#include "ks_tidewell_app/src/features/device_list/application/device_list_filter.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace tidewell {

namespace {

// Gives an empty set when the key is absent or holds a value other than a set of ids.
HiddenSchoolIds hiddenIn(const DeviceListFilterMap &map) {
    const auto found = map.find(DeviceListFilterKeys::hideSchoolId);
    if (found == map.end()) {
        return {};
    }
    const auto *ids = std::get_if<HiddenSchoolIds>(&found->second);
    return ids ? *ids : HiddenSchoolIds();
}

// Carries whichever alternative the entry holds over into the map's value type.
DeviceListFilterMapValue held(const DeviceListFilterValue &value) {
    return std::visit([](const auto &plain) { return DeviceListFilterMapValue(plain); }, value);
}

} // namespace

void DeviceListFilter::addFilter(const DeviceListFilterEntry &entry) {
    DeviceListFilterMap map = state();
    if (entry.key == DeviceListFilterKeys::hideSchoolId) {
        const auto *id = std::get_if<qint64>(&entry.value);
        if (!id) {
            // Throws before setState, so nothing is published for a rejected entry.
            throw ks::ArgumentError(QStringLiteral("A hidden school must be given by its integer id"));
        }
        HiddenSchoolIds ids = hiddenIn(map);
        ids.insert(*id);
        map.insert_or_assign(entry.key, std::move(ids));
    } else {
        map.insert_or_assign(entry.key, held(entry.value));
    }
    setState(std::move(map));
}

void DeviceListFilter::removeFilter(const DeviceListFilterEntry &entry) {
    DeviceListFilterMap map = state();
    if (entry.key == DeviceListFilterKeys::hideSchoolId) {
        HiddenSchoolIds ids = hiddenIn(map);
        // A non-integer value removes no id. The key is still dropped if the set is already empty,
        // and the map is published either way.
        if (const auto *id = std::get_if<qint64>(&entry.value)) {
            ids.erase(*id);
        }
        if (ids.empty()) {
            map.erase(entry.key);
        } else {
            map.insert_or_assign(entry.key, std::move(ids));
        }
    } else {
        map.erase(entry.key);
    }
    setState(std::move(map));
}

const Provider<DeviceListFilter> deviceListFilterProvider{
    QStringLiteral("deviceListFilterProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &) { return std::make_shared<DeviceListFilter>(); }};

} // namespace tidewell

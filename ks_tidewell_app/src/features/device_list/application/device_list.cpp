/*
 * Keeps the network side's device list as published state. update() merges found devices into a
 * copy of the current list: a device with the same school and the same last MAC characters
 * replaces that row, and any other device is appended. It records which old rows changed and which
 * new rows were added. The status setters change the shared records in place and republish the
 * same list with the changed rows. removeDevices() records the rows it removes by their old
 * indices, then erases them. Every publication goes through publish(), so lastChange() always
 * describes the list that watchers are being told about.
 */
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"

#include "ks_tidewell_app/src/features/device_list/domain/device_key_set.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_status_extension.h"

#include <algorithm>
#include <optional>

namespace tidewell {

namespace {

// The low four octets of a MAC text: all that a device in its bootloader reports.
constexpr qsizetype kMacSuffixLength = 11;

// Example: "AA:BB:CC:DD:EE:FF" and "11:22:CC:DD:EE:FF" match, because both end in "CC:DD:EE:FF".
bool sameMacSuffix(const DeviceDB &a, const DeviceDB &b) {
    // Views, not copies: the merge runs for every entry of the list on every found device.
    return QStringView(a.mac).right(kMacSuffixLength) == QStringView(b.mac).right(kMacSuffixLength);
}

// Both school and suffix must agree, so one device listed under two schools stays as two rows.
bool sameMerged(const DeviceDB &a, const DeviceDB &b) { return a.schoolRef == b.schoolRef && sameMacSuffix(a, b); }

// Returns the first matching row by a linear scan. With n rows and m found devices, update() makes
// at most n·m comparisons.
std::optional<std::size_t> mergedPosition(const DeviceListEntries &list, const DeviceDB &device) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (sameMerged(*list[i], device)) {
            return i;
        }
    }
    return std::nullopt;
}

// Fills only the fields the found record lacks, so a value the record does carry always wins over
// the listed one.
void keepListedNames(DeviceDB &device, const DeviceDB &listed) {
    if (!device.displayName) {
        device.displayName = listed.displayName;
    }
    if (!device.hwdevtype) {
        device.hwdevtype = listed.hwdevtype;
    }
}

} // namespace

// The change is stored before the notifier's setState, so a watcher that reads lastChange() while
// being notified sees this publication's rows.
void DeviceList::publish(DeviceListEntries entries, DeviceListChange change) {
    lastChange_ = std::move(change);
    StateNotifier::setState(std::move(entries));
}

// A list replaced from outside has no row-level change, so watchers are told to reread it all.
void DeviceList::setState(DeviceListEntries entries) {
    DeviceListChange whole;
    whole.whole = true;
    publish(std::move(entries), std::move(whole));
}

void DeviceList::update(const std::vector<DeviceDBPtr> &devices) {
    // Works on a copy, so the published list stays untouched until publish() swaps it.
    DeviceListEntries list = state();
    DeviceListChange change;
    const std::size_t listedBefore = list.size();
    for (const DeviceDBPtr &device : devices) {
        const std::optional<std::size_t> listed = mergedPosition(list, *device);
        if (!listed) {
            // The size before push_back is the new row's index. For example, with 5 rows the first
            // appended device gets index 5.
            change.appended.push_back(list.size());
            list.push_back(device);
            continue;
        }
        // Names are taken from the listed record before set() replaces it with the found one.
        keepListedNames(*device, *list[*listed]);
        list.set(*listed, device);
        // Rows appended earlier in this same call are reported only in appended, even when a later
        // device replaces them again.
        if (*listed < listedBefore) {
            change.changed.push_back(*listed);
        }
    }
    // Two given devices can merge into the same row, for example [3, 3]; sorting and removing
    // duplicates leaves [3].
    std::sort(change.changed.begin(), change.changed.end());
    change.changed.erase(std::unique(change.changed.begin(), change.changed.end()), change.changed.end());
    publish(std::move(list), std::move(change));
}

// Matching goes through DeviceKeySet rather than pointer identity, so records equal to a given one
// are found even when they are different objects.
void DeviceList::setDeviceStatus(const std::vector<DeviceDBPtr> &devices, DeviceStatus status) {
    const DeviceKeySet given(devices);
    const DeviceListEntries &list = state();
    DeviceListChange change;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (given.contains(*list[i])) {
            // The records are shared, so this writes through the published list's pointers without
            // copying the list.
            list[i]->status = status;
            change.changed.push_back(i);
        }
    }
    // The same list is published again, because only the records it points to changed.
    publish(list, std::move(change));
}

// Matches by IP address only, taking the first row with that address.
void DeviceList::setUpdateState(const QHostAddress &address, const ks::UpdateStatus &status) {
    const DeviceListEntries &list = state();
    const auto found = std::find_if(list.begin(), list.end(), [&](const DeviceDBPtr &d) { return d->ip == address; });
    if (found == list.end()) {
        return;
    }
    (*found)->status = DeviceStatusExtension::fromUpdateStatus(status);
    DeviceListChange change;
    change.changed.push_back(found.index());
    publish(list, std::move(change));
}

// Uses the same school-and-suffix key as update(), so the row is found even after its address has
// changed.
DeviceDBPtr DeviceList::entryOf(const DeviceDB &record) const {
    const std::optional<std::size_t> listed = mergedPosition(state(), record);
    return listed ? state()[*listed] : nullptr;
}

QList<qint64> DeviceList::schoolsListing(const DeviceDB &record) const {
    // The record's own school comes first even when no listed row has it. The contains() check
    // keeps each school once.
    QList<qint64> schools{record.schoolRef};
    for (const DeviceDBPtr &listed : state()) {
        if (sameMacSuffix(*listed, record) && !schools.contains(listed->schoolRef)) {
            schools.append(listed->schoolRef);
        }
    }
    return schools;
}

// Like setUpdateState(), but it finds the row by the merge key instead of by address.
void DeviceList::setUpdateStateOf(const DeviceDB &record, const ks::UpdateStatus &status) {
    const DeviceListEntries &list = state();
    const std::optional<std::size_t> listed = mergedPosition(list, record);
    if (!listed) {
        return;
    }
    list[*listed]->status = DeviceStatusExtension::fromUpdateStatus(status);
    DeviceListChange change;
    change.changed.push_back(*listed);
    publish(list, std::move(change));
}

void DeviceList::removeDevices(const std::vector<DeviceDBPtr> &devices) {
    const DeviceKeySet removed(devices);
    DeviceListEntries list = state();
    DeviceListChange change;
    // Indices are collected before erasing, so they refer to the rows of the list before removal.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (removed.contains(*list[i])) {
            change.removed.push_back(i);
        }
    }
    list.eraseIf([&](const DeviceDBPtr &listed) { return removed.contains(*listed); });
    publish(std::move(list), std::move(change));
}

const Provider<DeviceList> deviceListProvider{QStringLiteral("deviceListProvider"),
                                              ProviderLifetime::releasedWhenUnwatched,
                                              [](ProviderRef &) { return std::make_shared<DeviceList>(); }};

} // namespace tidewell

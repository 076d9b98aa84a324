#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_list_change.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_list_entries.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include "ks_firmware_loader/src/models/update_status.h"

#include <QHostAddress>
#include <QList>

#include <vector>

namespace tidewell {

// The devices of the network side, in the order found. The records are shared and changed in
// place; every operation ends by publishing a new list of the same records, which shares its
// unchanged entries with the list before. While watchers are told, lastChange() says which rows
// the publication changed.
class DeviceList : public StateNotifier<DeviceListEntries> {
public:
    DeviceList() : StateNotifier(DeviceListEntries()) {}

    // Publishes the list given, as a whole change.
    void setState(DeviceListEntries entries);

    // Merges the devices in order: one that has the last 11 MAC characters and the school of a
    // listed device (or of one added earlier in the same call) takes its place, keeping its
    // displayName and hwdevtype where it has none of its own; any other is appended.
    // Publishes once.
    void update(const std::vector<DeviceDBPtr> &devices);

    // Sets the status of every listed device equal to one given.
    void setDeviceStatus(const std::vector<DeviceDBPtr> &devices, DeviceStatus status);

    // Sets the status of the first listed device with the address from the update's step;
    // without such a device nothing happens and nothing is published.
    void setUpdateState(const QHostAddress &address, const ks::UpdateStatus &status);

    // The listed device that is the record, matched as update() merges (last 11 MAC characters
    // and school), whatever its address; null when it has left the list.
    DeviceDBPtr entryOf(const DeviceDB &record) const;
    // The schools of every listed row of the same device (last 11 MAC characters), the record's
    // own school first, each once.
    QList<qint64> schoolsListing(const DeviceDB &record) const;
    // Sets that device's status from the update's step; without it nothing happens and nothing
    // is published.
    void setUpdateStateOf(const DeviceDB &record, const ks::UpdateStatus &status);

    // Removes every listed device equal to one given.
    void removeDevices(const std::vector<DeviceDBPtr> &devices);

    const DeviceListChange &lastChange() const { return lastChange_; }

private:
    void publish(DeviceListEntries entries, DeviceListChange change);

    DeviceListChange lastChange_;
};

// Released when unwatched.
extern const Provider<DeviceList> deviceListProvider;

} // namespace tidewell

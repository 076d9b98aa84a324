/*
 * Finds the listed record for a row key and launches the controller's bootloader exit on it.
 */
#include "ks_tidewell_app/src/features/device_list/presentation/bootloader_exit_state.h"

#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/presentation/device_table_row.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <algorithm>

namespace tidewell {

void BootloaderExitState::exitBootloader(const QString &key) {
    const DeviceListEntries &listed = container().read(deviceListProvider)->state();
    // A linear search over the current list that compares each record's row key.
    const auto found = std::find_if(listed.begin(), listed.end(), [&key](const DeviceDBPtr &device) {
        return DeviceTableRow::keyOf(*device) == key;
    });
    if (found == listed.end()) {
        return;
    }
    // The shared record is copied into the task, so it stays valid after the list is published
    // again.
    const DeviceDBPtr device = *found;
    launch([this, device] { return controller<BootloaderExitController>().exitBootloader(device); });
}

} // namespace tidewell

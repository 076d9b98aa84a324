#pragma once

#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_list_column_definition.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include "ks_firmware_loader/src/logging/logger.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <vector>

namespace tidewell {

class ProviderContainer;
class School;

// The devices the user selected as targets, for the whole run, and the column choice's
// loading and storing. Lookups in the selection go by device equality (same mac and school),
// so a device reloaded from the store still counts as selected.
class DeviceListService {
public:
    DeviceListService(ProviderContainer &container, ks::Logger &logger);

    // In the order they were selected; the update and configuration runs copy it.
    const std::vector<DeviceDBPtr> &selectedTargets() const { return selectedTargets_; }

    // Appends the device (also when an equal one is there already), or removes the first equal
    // entry; then sets NoDevicesSelected.
    void setTargetSelected(bool selected, const DeviceDBPtr &device);
    bool targetIsSelected(const DeviceDB &device) const;
    // Empties the selection, or with a school removes only the school's devices; then sets
    // NoDevicesSelected.
    void clearSelected();
    void clearSelected(const School &school);

    // Stores the choice, then shows its fields as the columns.
    QCoro::Task<> storeColumns(QList<DeviceListColumnDefinition> definitions);
    // Shows the stored (or default) column choice once it has been read; awaits nothing.
    void initFromPersistantStorage();

private:
    void publishSelection();

    ProviderContainer &container_;
    ks::Logger *logger_;
    std::vector<DeviceDBPtr> selectedTargets_;
};

// Kept for the whole run.
extern const Provider<DeviceListService> deviceListServiceProvider;

} // namespace tidewell

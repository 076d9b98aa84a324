#pragma once

#include "ks_tidewell_app/src/features/device_list/domain/device_list_column_definition.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include <QList>

namespace tidewell {

// The columns the device table shows, in list order. Starts with the fixed fields.
class DeviceListColumns : public StateNotifier<QList<DeviceListColumnDefinition>> {
public:
    DeviceListColumns();

    // One definition per field, ordered by the field's position in the table whatever order
    // the fields come in; publishes the list.
    void set(const QList<DeviceDataField> &fields);
};

// Released when unwatched.
extern const Provider<DeviceListColumns> deviceListColumnsProvider;

} // namespace tidewell

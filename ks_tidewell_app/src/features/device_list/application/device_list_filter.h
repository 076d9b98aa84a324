#pragma once

#include "ks_tidewell_app/src/features/device_list/domain/device_list_filter_map.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

namespace tidewell {

// What the device table hides and sets apart: hidden schools, the chosen firmware archive's
// device type and the chosen configuration file. Starts empty; every change publishes a new map.
class DeviceListFilter : public StateNotifier<DeviceListFilterMap> {
public:
    DeviceListFilter() : StateNotifier(DeviceListFilterMap()) {}

    // Under "hideSchoolId" adds the value, which must be an integer, to the hidden set (else
    // ArgumentError and the map stays as it was); under any other key sets the value.
    void addFilter(const DeviceListFilterEntry &entry);

    // Under "hideSchoolId" removes the value from the hidden set and drops the key once the
    // set is empty; under any other key drops the key whatever the value. Always publishes.
    void removeFilter(const DeviceListFilterEntry &entry);
};

// Released when unwatched.
extern const Provider<DeviceListFilter> deviceListFilterProvider;

} // namespace tidewell

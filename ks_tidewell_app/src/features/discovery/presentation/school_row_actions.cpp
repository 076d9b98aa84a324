/*
 * Applies a row's selection or visibility change to the School itself and keeps the device-list
 * filter in step. A hide-school entry keyed by the school's id is added while its devices are
 * hidden and removed when they show again.
 */
#include "ks_tidewell_app/src/features/discovery/presentation/school_row_actions.h"

#include "ks_tidewell_app/src/features/device_list/application/device_list_filter.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell::SchoolRowActions {

namespace {

DeviceListFilterEntry hiddenSchoolEntry(const School &school) {
    // The same key and id are built for adding and removing, so removeFilter matches the entry
    // addFilter put in.
    return {DeviceListFilterKeys::hideSchoolId, school.id};
}

} // namespace

void changeSelection(ProviderContainer &container, School &school, bool selected) {
    // Deselecting only clears the flag; the visibility and any hide filter stay as they were.
    school.isSelected = selected;
    if (selected) {
        school.devicesVisibleInList = true;
        container.read(deviceListFilterProvider)->removeFilter(hiddenSchoolEntry(school));
    }
}

void toggleVisibility(ProviderContainer &container, School &school) {
    school.devicesVisibleInList = !school.devicesVisibleInList;
    if (school.devicesVisibleInList) {
        container.read(deviceListFilterProvider)->removeFilter(hiddenSchoolEntry(school));
        return;
    }
    container.read(deviceListServiceProvider)->clearSelected(school);
    container.read(deviceListFilterProvider)->addFilter(hiddenSchoolEntry(school));
}

} // namespace tidewell::SchoolRowActions

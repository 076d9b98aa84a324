/*
 * Creates the NoDevicesSelected holder seeded from the service's current selection.
 */
#include "ks_tidewell_app/src/features/device_list/application/no_devices_selected.h"

#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"
#include "ks_tidewell_app/src/utils/providers/provider_ref.h"

namespace tidewell {

const Provider<NoDevicesSelected> noDevicesSelectedProvider{
    QStringLiteral("noDevicesSelectedProvider"), ProviderLifetime::releasedWhenUnwatched, [](ProviderRef &ref) {
        // Uses read, not watch, so the holder is not rebuilt by the service; the service sets the
        // holder's state instead.
        return std::make_shared<NoDevicesSelected>(ref.read(deviceListServiceProvider)->selectedTargets().empty());
    }};

} // namespace tidewell

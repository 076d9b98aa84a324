/*
 * Holds the state one repository instance shares with its sweeps. The loggers and scanner timings
 * are read from the container on construction; the device list is read only on first need.
 */
#include "ks_tidewell_app/src/features/discovery/data/device_repository_context.h"

#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/discovery/data/scanner_timings_provider.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

DeviceRepositoryContext::DeviceRepositoryContext(ProviderContainer &container, ks::Logger &logger)
    : container_(container), logger_(&logger), libraryLogger_(container.read(libLoggerProvider).get()),
      scannerTimings_(container.read(scannerTimingsProvider)->state()) {}

// Later calls reuse the cached holder without consulting the container again.
DeviceList &DeviceRepositoryContext::deviceList() {
    if (!deviceList_) {
        deviceList_ = container_.read(deviceListProvider);
    }
    return *deviceList_;
}

} // namespace tidewell

/*
 * Sends a new name to the device over HTTP, then has the repository read the device again at its
 * address. On success it clears the device from the selection. Every exception ends the task with
 * false after logging, so callers only branch on the result.
 */
#include "ks_tidewell_app/src/features/device_list/presentation/device_rename.h"

#include "ks_tidewell_app/src/features/device_http/data/device_http_methods.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"
#include "ks_tidewell_app/src/features/discovery/data/ks_device_repository.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/async/exceptions.h"

namespace tidewell {

QCoro::Task<bool> updateRemoteName(ProviderContainer &container, DeviceDBPtr device, QString name) {
    try {
        const DeviceRenameOptions options;
        co_await DeviceHttpMethods::setDeviceName(*device, name, options);
        const QList<QHostAddress> addresses{device->ip};
        co_await container.read(deviceRepositoryProvider)->refreshDevices(addresses);
    } catch (const ks::Exception &error) {
        // The bare text ("Rename failed"), as the user would read it.
        domainLogger().info(error.message());
        co_return false;
    } catch (...) {
        domainLogger().info(ks::errorText(std::current_exception()));
        co_return false;
    }
    // Reached only when both awaits succeeded; a failed rename leaves the selection as it was.
    container.read(deviceListServiceProvider)->setTargetSelected(false, device);
    co_return true;
}

} // namespace tidewell

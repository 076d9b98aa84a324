/*
 * Runs the bootloader-exit action for one device. exitBootloader reads the update service and the
 * online-attempt count, then runs exitAndWait under runReported with a before and an after text.
 * exitAndWait asks the device to leave its bootloader and checks whether it comes online. On
 * success it rereads the device in each of its schools in a detached task; otherwise it marks the
 * device failed.
 */
#include "ks_tidewell_app/src/features/device_list/presentation/bootloader_exit_controller.h"

#include "ks_tidewell_app/src/common_widgets/seams/screen_timings.h"
#include "ks_tidewell_app/src/features/device_http/data/device_http_methods.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/discovery/data/ks_device_repository.h"
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_service.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/detached_task.h"
#include "ks_firmware_loader/src/async/error_text.h"

#include <optional>

namespace tidewell {

namespace {

// Sweeps the device's address in each of its schools, its own row's school first, so that every
// row of it shows what it now is; a school that fails leaves the others to go on.
QCoro::Task<> rereadEveryRow(std::shared_ptr<DeviceRepository> repository, QHostAddress address,
                             QList<qint64> schools) {
    for (const qint64 school : schools) {
        try {
            // The task is created and awaited inside the try, so a failure in either is logged and
            // the loop goes on to the next school.
            auto sweeping = repository->scanSchool({address}, school);
            co_await std::move(sweeping);
        } catch (...) {
            presentationLogger().severe(ks::errorText(std::current_exception()));
        }
    }
}

QCoro::Task<> exitAndWait(ProviderContainer &container, std::shared_ptr<FirmwareUpdateService> service,
                          DeviceDBPtr device, int attempts) {
    co_await service->exitBootloader(device->ip);
    const DeviceOnlineCheckOptions options;
    const bool online = co_await DeviceHttpMethods::isOnline(*device, attempts, options);
    if (online) {
        // The schools are read only after the device is back, from the list as it stands then.
        const QList<qint64> schools = container.read(deviceListProvider)->schoolsListing(*device);
        // Detached, so the action completes without waiting for the sweeps; their failures go only
        // to the log.
        ks::runDetached(rereadEveryRow(container.read(deviceRepositoryProvider), device->ip, schools),
                        [](const QString &errorText) { presentationLogger().severe(errorText); });
    } else {
        container.read(deviceListProvider)->setDeviceStatus({device}, DeviceStatus::fail);
    }
}

} // namespace

QCoro::Task<> BootloaderExitController::exitBootloader(DeviceDBPtr device) {
    const QString target = QStringLiteral("Target: ") + device->ip.toString();
    const auto service = container().read(firmwareUpdateServiceProvider);
    const int attempts = container().read(screenTimingsProvider)->state().bootloaderExitOnlineAttempts;
    // The texts read "Target: " with the device's address, followed by ", Exit bootloader" before
    // the work and ", Exit bootloader done" after it.
    const std::optional<QString> before = target + QStringLiteral(", Exit bootloader");
    const QString after = target + QStringLiteral(", Exit bootloader done");
    ProviderContainer &holders = container();
    // The container is captured by reference and the service, device and attempts by value, so the
    // container must stay alive while the work runs.
    auto work = [&holders, service, device, attempts] { return exitAndWait(holders, service, device, attempts); };
    co_await runReported(before, after, std::move(work));
}

const Provider<BootloaderExitController> bootloaderExitControllerProvider{
    QStringLiteral("bootloaderExitControllerProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<BootloaderExitController>(ref.container()); }};

} // namespace tidewell

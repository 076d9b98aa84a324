/*
 * Lets the user pick a firmware archive through the file picker and has the update service check
 * it. The checked archive goes back to the caller without touching this controller's state.
 * updateTargets starts flashing the selected devices through the inherited runReported, which gets
 * a start text, an end text and the flashing work.
 */
#include "ks_tidewell_app/src/features/firmware_update/presentation/firmware_selection_controller.h"

#include "ks_tidewell_app/src/common_widgets/seams/file_picker.h"
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_service.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QFileInfo>

#include <optional>

namespace tidewell {

QCoro::Task<FirmwareData> FirmwareSelectionController::selectFirmware() {
    // Keeps the controller alive across the awaits below, because its provider releases it once
    // unwatched and the picker may stay open for a long time.
    const auto keepAlive = shared_from_this();
    logger().info(QStringLiteral("Select firmware"));
    const auto picker = container().read(filePickerProvider)->state();
    auto picking = picker->pick(FileTypeGroup{QStringLiteral("firmware image"), QStringLiteral("cua")});
    // A picker closed without a choice yields an empty optional.
    const std::optional<PickedFile> picked = co_await std::move(picking);
    if (!picked) {
        throw ks::TextError(kNoFileSelected);
    }
    // Called inside the coroutine, so a check that throws and one whose task fails end alike.
    auto checking = container().read(firmwareUpdateServiceProvider)->checkFirmwareAt(picked->path);
    ks::CuaInfo info = co_await std::move(checking);
    co_return FirmwareData(QFileInfo(picked->path).fileName(), picked->path, std::move(info));
}

QCoro::Task<> FirmwareSelectionController::updateTargets() {
    const auto service = container().read(firmwareUpdateServiceProvider);
    const std::optional<QString> before = QStringLiteral("Updating firmware");
    const QString after = QStringLiteral("Firmware updated");
    // The service handle is captured by value, so the service stays held for as long as
    // runReported runs the work.
    auto work = [service] { return service->flashTargets(); };
    co_await runReported(before, after, std::move(work));
}

const Provider<FirmwareSelectionController> firmwareSelectionControllerProvider{
    QStringLiteral("firmwareSelectionControllerProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<FirmwareSelectionController>(ref.container()); }};

} // namespace tidewell

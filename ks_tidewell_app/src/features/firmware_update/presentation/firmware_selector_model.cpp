/*
 * Backs the firmware panel. A pick runs as a detached FirmwareChoice: if the panel still exists,
 * it stores the checked archive and asks QML to verify it, or else shows the failure in a snack
 * bar. Accepting hands the stored archive to the update service, cancelling or dismissing drops
 * it, and removing clears the service's choice. The panel re-emits changed whenever the chosen
 * firmware file changes, so fileName is read again.
 */
#include "ks_tidewell_app/src/features/firmware_update/presentation/firmware_selector_model.h"

#include "ks_tidewell_app/src/common_widgets/screen_snack_bar.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_list_filter_map.h"
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_file.h"
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_service.h"
#include "ks_tidewell_app/src/features/firmware_update/presentation/firmware_selection_controller.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/error_text.h"

#include <QPointer>

#include <exception>

namespace tidewell {

// The choice outlives the press: the panel may be gone (a tab switch) when the picker answers.
struct FirmwareChoice {
    // The controller is held strongly and the panel only through a QPointer, so a panel destroyed
    // during the pick is detected instead of being used.
    static QCoro::Task<> run(QPointer<FirmwareSelectorModel> panel,
                             std::shared_ptr<FirmwareSelectionController> controller) {
        std::optional<FirmwareData> checked;
        QString failure;
        try {
            auto selecting = controller->selectFirmware();
            checked = co_await std::move(selecting);
        } catch (...) {
            failure = ks::errorText(std::current_exception());
        }
        // This is tested only after the await, because the panel may have been destroyed while the
        // picker or the check was running.
        if (panel.isNull()) {
            co_return;
        }
        if (checked) {
            panel->askToVerify(std::move(*checked));
        } else {
            showScreenSnackBar(panel->container(), failure);
        }
    }
};

FirmwareSelectorModel::FirmwareSelectorModel(QObject *parent)
    : FileSelectorModel(DeviceListFilterKeys::firmwareFilter, parent) {}

void FirmwareSelectorModel::watch(ProviderContainer &container) {
    FileSelectorModel::watch(container);
    // The panel keeps the subscription, so it ends together with the panel.
    keep(container.listen(firmwareFileProvider, [this] { emit changed(); }));
}

QString FirmwareSelectorModel::fileName() const {
    const std::optional<FirmwareData> &chosen = container().read(firmwareFileProvider)->state();
    return chosen ? chosen->filename : QString();
}

void FirmwareSelectorModel::selectFirmware() {
    const QPointer<FirmwareSelectorModel> panel(this);
    const std::shared_ptr<FirmwareSelectionController> controller = firmwareController();
    launch([panel, controller] { return FirmwareChoice::run(panel, controller); });
}

void FirmwareSelectorModel::askToVerify(FirmwareData data) {
    const QString text = data.toString();
    // The archive is kept until the dialog answers; a second pick before then replaces it.
    checked_ = std::move(data);
    emit verifyRequested(text);
}

void FirmwareSelectorModel::acceptFirmware() {
    logInfo(QStringLiteral("Accept Select Firmware"));
    // exchange leaves checked_ empty once the archive is handed on.
    choose(std::exchange(checked_, std::nullopt));
}

void FirmwareSelectorModel::cancelFirmware() {
    logInfo(QStringLiteral("Cancel Select Firmware"));
    checked_.reset();
}

void FirmwareSelectorModel::dismissFirmware() { checked_.reset(); }

void FirmwareSelectorModel::removeFirmware() {
    logInfo(QStringLiteral("Remove selected firmware"));
    // An empty choice clears the file chosen in the service.
    choose(std::nullopt);
}

void FirmwareSelectorModel::choose(const std::optional<FirmwareData> &data) {
    try {
        container().read(firmwareUpdateServiceProvider)->setFirmwareFile(data);
    } catch (...) {
        // An archive gone since its check: nothing was chosen, and the panel says why.
        showScreenSnackBar(container(), ks::errorText(std::current_exception()));
    }
}

void FirmwareSelectorModel::updateTargets() {
    // Nothing starts unless the inherited updateEnabled allows it, even when QML calls this while
    // the button is disabled.
    if (!updateEnabled()) {
        return;
    }
    launch([this] { return firmwareController()->updateTargets(); });
}

} // namespace tidewell

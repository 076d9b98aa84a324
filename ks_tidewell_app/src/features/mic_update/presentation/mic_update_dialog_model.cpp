/*
 * Drives the firmware update dialog's steps as a MicUpdateState. When watched, it checks for a
 * firmware file already on the microphone. chooseFile picks and checks an archive, transfer copies
 * it over, and reset restarts the microphone and reconnects in the background. Each coroutine
 * holds a QPointer to this model and touches its fields only while it lives, so the dialog may
 * close at any await. retryState_ says where a retry returns to, and reconnecting_ holds back
 * retry, reset and the instructions step until the reconnect ends.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_update_dialog_model.h"

#include "ks_tidewell_app/src/common_widgets/seams/file_picker.h"
#include "ks_tidewell_app/src/features/device_list/data/product_map_repo.h"
#include "ks_tidewell_app/src/features/mic_update/application/mic_error_notice.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_firmware_choice.h"
#include "ks_tidewell_app/src/utils/loggers.h"

#include "ks_firmware_loader/src/async/detached_task.h"
#include "ks_firmware_loader/src/async/error_text.h"

namespace tidewell {

void MicUpdateDialogModel::watch(ProviderContainer &container) {
    ControllerState::watch(container);
    // The file check starts each time the model is watched.
    launch([this] { return checkFileExists(); });
}

QCoro::Task<> MicUpdateDialogModel::checkFileExists() {
    const QPointer<MicUpdateDialogModel> self(this);
    // Held by shared pointer, so the controller stays alive across the await even if its provider
    // is released meanwhile.
    const std::shared_ptr<MicUpdateController> held = container().read(micUpdateControllerProvider);
    bool exists = false;
    try {
        exists = co_await held->checkFileExists();
    } catch (...) {
        // The ring stays with the reason under it; only "Cancel" leads on.
        const QString reason = ks::errorText(std::current_exception());
        presentationLogger().warning(QStringLiteral("MicUpdateDialog: file check: ") + reason);
        if (self) {
            fileCheckError_ = reason;
            emit fileCheckErrorChanged();
        }
        co_return;
    }
    // Replaces only the initial none state. If the user has moved on during the check, its result
    // is dropped.
    if (self && state_ == MicUpdateState::none) {
        setState(exists ? MicUpdateState::fileExists : MicUpdateState::selectFile);
    }
}

void MicUpdateDialogModel::toResetInstructions() {
    // Ignored while reconnecting, so the instructions step cannot open before the reconnect after
    // a reset ends.
    if (!reconnecting_) {
        setState(MicUpdateState::hasTransferred);
    }
}

void MicUpdateDialogModel::retry() {
    // Goes back to the step retryState_ names: fileSelected after a transfer, hasTransferred after
    // a reset.
    if (!reconnecting_) {
        setState(retryState_);
    }
}

void MicUpdateDialogModel::toTransferWarning() {
    // Moves on only once a compatible file has been chosen.
    if (chosenPath_) {
        setState(MicUpdateState::fileSelected);
    }
}

void MicUpdateDialogModel::chooseFile() {
    launch([this] { return pickAndCheck(); });
}

QCoro::Task<> MicUpdateDialogModel::pickAndCheck() {
    const QPointer<MicUpdateDialogModel> self(this);
    ProviderContainer &holders = container();
    const std::shared_ptr<FilePicker> picker = holders.read(filePickerProvider)->state();
    std::optional<PickedFile> picked;
    std::exception_ptr refusal;
    try {
        auto picking = picker->pick(FileTypeGroup{QStringLiteral("Firmware"), QStringLiteral("cua")});
        picked = co_await std::move(picking);
    } catch (...) {
        refusal = std::current_exception();
    }
    // A picker failure is shown as a notice and ends the choice. chosenPath_ keeps its earlier
    // value.
    if (refusal) {
        showMicErrorNotice(holders, ks::errorMessage(refusal));
        co_return;
    }
    // A cancelled pick gives no file, and nothing changes.
    if (!picked || !self) {
        co_return;
    }
    const std::shared_ptr<MicConnection> connection = holders.read(micConnectionRepoProvider)->state();
    // With no connection, or a connection whose model is unknown, an empty string is checked
    // against the map.
    const QString model = connection ? connection->info.model.value_or(QString()) : QString();
    const std::shared_ptr<const ProductMapRepo> map = holders.read(productMapRepoProvider);
    QString path;
    try {
        path = co_await compatibleFirmwarePath(picked->path, model, map);
    } catch (...) {
        refusal = std::current_exception();
    }
    // An unreadable or incompatible archive is reported the same way, and any earlier chosen path
    // stays.
    if (refusal) {
        showMicErrorNotice(holders, ks::errorMessage(refusal));
        co_return;
    }
    if (self) {
        // Setting the path is what lets toTransferWarning move on.
        chosenPath_ = path;
        emit chosenPathChanged();
    }
}

void MicUpdateDialogModel::transfer() {
    presentationLogger().config(QStringLiteral("Update dialog proceed button (transfer) pressed"));
    // Nothing is launched without a chosen file.
    if (!chosenPath_) {
        presentationLogger().severe(QStringLiteral("No file selected for transfer (should not get here)"));
        return;
    }
    // The path is copied when the button is pressed, so a new choice during the transfer does not
    // change what is sent.
    launch([this, path = *chosenPath_] { return runTransfer(path); });
}

QCoro::Task<> MicUpdateDialogModel::runTransfer(QString path) {
    const QPointer<MicUpdateDialogModel> self(this);
    // Set before the await, so the transferring step shows at once.
    setState(MicUpdateState::transferring);
    MicUpdateController &updater = controller<MicUpdateController>();
    co_await updater.transfer(path);
    if (self) {
        retryState_ = MicUpdateState::fileSelected;
        // transfer never throws; whether it failed is read from hasError() after it returns. A
        // retry goes back to the warning shown before the transfer.
        setState(hasError() ? MicUpdateState::updateFailed : MicUpdateState::hasTransferred);
    }
}

void MicUpdateDialogModel::reset() {
    presentationLogger().config(QStringLiteral("Update dialog proceed button (reset) pressed"));
    // A press while the reconnect runs is ignored.
    if (reconnecting_) {
        return;
    }
    launch([this] { return runReset(); });
}

QCoro::Task<> MicUpdateDialogModel::runReset() {
    const QPointer<MicUpdateDialogModel> self(this);
    ProviderContainer &holders = container();
    // Set before the await, so the resetting step shows at once.
    setState(MicUpdateState::resetting);
    MicUpdateController &updater = controller<MicUpdateController>();
    co_await updater.reset();
    if (self) {
        // Set before the step's buttons show, so none of them can send while ping, watchdog
        // and version are exchanged.
        setReconnecting(true);
        retryState_ = MicUpdateState::hasTransferred;
        // A retry after a failed reset returns to the reset instructions.
        setState(hasError() ? MicUpdateState::updateFailed : MicUpdateState::updateDone);
    }
    // The tab shows the reconnect under the dialog, and then the new version.
    const std::shared_ptr<MicConnectionController> connections = holders.read(micConnectionControllerProvider);
    // The reconnect runs detached and holds its controller by shared pointer, so it runs to its
    // end even when the dialog has closed. It starts after a failed reset as well.
    ks::runDetached(reconnectAfterReset(connections, self),
                    [](const QString &errorText) {
                        presentationLogger().severe(QStringLiteral("MicUpdateDialog: reconnect: ") + errorText);
                    });
}

QCoro::Task<> MicUpdateDialogModel::reconnectAfterReset(std::shared_ptr<MicConnectionController> connections,
                                                        QPointer<MicUpdateDialogModel> dialog) {
    // The flag is cleared only after reconnect returns, and only if the dialog still exists.
    co_await connections->reconnect();
    if (dialog) {
        dialog->setReconnecting(false);
    }
}

void MicUpdateDialogModel::setReconnecting(bool reconnecting) {
    // Emits only on a real change.
    if (reconnecting != reconnecting_) {
        reconnecting_ = reconnecting;
        emit reconnectingChanged();
    }
}

void MicUpdateDialogModel::setState(MicUpdateState state) {
    // Emits only on a real change, so repeating the current step notifies nobody.
    if (state != state_) {
        state_ = state;
        emit updateStateChanged();
    }
}

} // namespace tidewell

#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/controller_state.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_connection_controller.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_update_controller.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_update_state.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tidewell {

// The update dialog's steps, its chosen firmware file and its controller, which it watches so
// each opening gets an idle one (busy while loading). When made it asks once whether a firmware
// file already waits on the microphone; everything, the pending answer included, ends with it.
class MicUpdateDialogModel : public ControllerState {
    Q_OBJECT
    QML_ELEMENT
    // The step's name: "none", "fileExists", ...
    Q_PROPERTY(QString updateState READ updateState NOTIFY updateStateChanged)
    // Empty while none is chosen.
    Q_PROPERTY(QString chosenPath READ chosenPath NOTIFY chosenPathChanged)
    // From the end of a reset until the reconnect after it has ended: nothing may use the port.
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY reconnectingChanged)
    // The failed file check's error text; empty while it runs or when it answered.
    Q_PROPERTY(QString fileCheckError READ fileCheckError NOTIFY fileCheckErrorChanged)

public:
    explicit MicUpdateDialogModel(QObject *parent = nullptr)
        : ControllerState(watchedController(micUpdateControllerProvider), parent) {}

    QString updateState() const { return ks::enumName(state_); }
    QString chosenPath() const { return chosenPath_.value_or(QString()); }
    bool reconnecting() const { return reconnecting_; }
    const QString &fileCheckError() const { return fileCheckError_; }

    // "Use Existing".
    Q_INVOKABLE void toResetInstructions();
    // "Retry update (hold mute)": back to the step that failed. After a failed transfer the file
    // on the microphone is not the chosen one, so the chosen file is transferred again, with its
    // checks; after a failed reset the whole file is there and only the reset runs again.
    Q_INVOKABLE void retry();
    // "Transfer New".
    Q_INVOKABLE void toFileChoice() { setState(MicUpdateState::selectFile); }
    // "Next".
    Q_INVOKABLE void toTransferWarning();
    // "Open": the file choice; a refused file keeps the earlier choice and shows why.
    Q_INVOKABLE void chooseFile();
    // "Transfer".
    Q_INVOKABLE void transfer();
    // "Proceed": resets the microphone, then reconnects to it whatever the outcome.
    Q_INVOKABLE void reset();

signals:
    void updateStateChanged();
    void chosenPathChanged();
    void reconnectingChanged();
    void fileCheckErrorChanged();

protected:
    void watch(ProviderContainer &container) override;

private:
    QCoro::Task<> checkFileExists();
    QCoro::Task<> pickAndCheck();
    QCoro::Task<> runTransfer(QString path);
    QCoro::Task<> runReset();
    void setState(MicUpdateState state);
    void setReconnecting(bool reconnecting);
    static QCoro::Task<> reconnectAfterReset(std::shared_ptr<MicConnectionController> connections,
                                             QPointer<MicUpdateDialogModel> dialog);

    MicUpdateState state_ = MicUpdateState::none;
    MicUpdateState retryState_ = MicUpdateState::hasTransferred;
    std::optional<QString> chosenPath_;
    bool reconnecting_ = false;
    QString fileCheckError_;
};

} // namespace tidewell

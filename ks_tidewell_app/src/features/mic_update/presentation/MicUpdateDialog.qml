import QtQuick
import Tidewell
import QtQuick.Controls
import QtQuick.Layouts

// The firmware update's steps. Made by the tab on the window's overlay, so a reconnect that
// replaces the panel leaves it standing; with the console shown as it opens, it stands at the
// left so the console stays in view. Only "Cancel" (when enabled) and "Ok" close it. After a
// reset, nothing that talks to the microphone is enabled until the reconnect has ended.
Dialog {
    id: dialog
    objectName: "micUpdateDialog"

    property bool besideConsole: false
    readonly property string step: model.updateState

    parent: Overlay.overlay
    x: besideConsole ? 16 : (parent.width - width) / 2
    y: (parent.height - height) / 2
    width: 520
    modal: true
    title: "Update"
    closePolicy: Popup.NoAutoClose

    MicUpdateDialogModel {
        id: model
        objectName: "micUpdateDialogModel"
    }
    ConsoleChordModel {
        id: consoleFlag
    }
    MicScreenLog {
        id: log
    }

    Component.onCompleted: besideConsole = consoleFlag.consoleShown

    contentItem: ColumnLayout {
        spacing: 8

        BusyIndicator {
            objectName: "micUpdateWaitingRing"
            Layout.alignment: Qt.AlignHCenter
            visible: dialog.step === "none" || dialog.step === "resetting"
            running: visible
        }
        Label {
            objectName: "fileCheckErrorText"
            Layout.fillWidth: true
            visible: dialog.step === "none" && model.fileCheckError !== ""
            color: KsTheme.red
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: model.fileCheckError
        }

        // fileExists
        Label {
            objectName: "fileExistsText"
            Layout.fillWidth: true
            visible: dialog.step === "fileExists"
            wrapMode: Text.Wrap
            text: "An existing firmware file has been found on the device."
        }
        MicUpdateBullet {
            visible: dialog.step === "fileExists"
            text: "Use the existing file if your update was interrupted before device reset or if you are certain the existing file is the version you need."
        }
        MicUpdateBullet {
            visible: dialog.step === "fileExists"
            text: "Transfer a new firmware file if you want to overwrite the one present on the device."
        }

        // selectFile
        Label {
            objectName: "selectFileText"
            Layout.fillWidth: true
            visible: dialog.step === "selectFile"
            wrapMode: Text.Wrap
            text: "Select a firmware file to transfer. Current selection:"
        }
        Label {
            objectName: "chosenPathText"
            Layout.fillWidth: true
            visible: dialog.step === "selectFile"
            wrapMode: Text.WrapAnywhere
            textFormat: Text.PlainText
            text: model.chosenPath === "" ? "No file selected" : model.chosenPath
        }
        Button {
            objectName: "openFileButton"
            visible: dialog.step === "selectFile"
            text: "Open"
            font.capitalization: Font.MixedCase
            onClicked: model.chooseFile()
        }

        // fileSelected
        Label {
            objectName: "transferWarningText"
            Layout.fillWidth: true
            visible: dialog.step === "fileSelected"
            font.bold: true
            text: "!! Read the following carefully !! :"
        }
        Repeater {
            model: dialog.step === "fileSelected" ? [
                "DO NOT press any buttons on the microphone during update transfer.",
                "If a button is pressed during transfer, the microphone WILL crash.",
                "To recover a microphone that has crashed, remove the battery and reinsert.",
                "After recovering, an update may be attempted again.",
                "Pressing 'Proceed' will start the transfer."] : []
            delegate: MicUpdateBullet {
                required property string modelData
                objectName: "transferWarningBullet"
                text: modelData
            }
        }

        // transferring
        MicUpdateStatusWidget {
            Layout.alignment: Qt.AlignHCenter
            visible: dialog.step === "transferring"
        }

        // hasTransferred
        MicUpdateBullet {
            objectName: "holdMuteText"
            visible: dialog.step === "hasTransferred"
            text: "Hold down the mute button on the microphone WHILE pressing 'Proceed' to initiate the update."
        }
        MicUpdateBullet {
            visible: dialog.step === "hasTransferred"
            text: "KEEP HOLDING the mute button until the microphone proceeds to blink BOTH LEDs simultaneously."
        }
        MicUpdateBullet {
            objectName: "beepWarningText"
            visible: dialog.step === "hasTransferred"
            color: KsTheme.red
            text: "While holding the mute button, the microphone will beep loudly 5 times. This is the expected behavior."
        }

        // resetting
        Label {
            objectName: "updateInProgressText"
            Layout.alignment: Qt.AlignHCenter
            visible: dialog.step === "resetting"
            text: "Firmware update in progress..."
        }

        // updateDone
        Label {
            objectName: "updateDoneText"
            visible: dialog.step === "updateDone"
            font.bold: true
            text: "Update completed!"
        }
        MicUpdateBullet {
            visible: dialog.step === "updateDone"
            text: "The microphone has been reset."
        }
        MicUpdateBullet {
            visible: dialog.step === "updateDone"
            text: "The new version should be displayed."
        }

        // updateFailed
        Label {
            objectName: "updateFailedText"
            visible: dialog.step === "updateFailed"
            font.bold: true
            text: "Update failed! Possible causes:"
        }
        MicUpdateBullet {
            visible: dialog.step === "updateFailed"
            text: "Mute button was not held when pressing \"Proceed\" after the file transfer. Retry the update and hold the mute button."
        }
        MicUpdateBullet {
            visible: dialog.step === "updateFailed"
            text: "Transfer failed. Insert the microphone into the charger and try again."
        }
        MicUpdateBullet {
            visible: dialog.step === "updateFailed"
            color: KsTheme.red
            text: "OBS: If a connection cannot be re-established after inserting the microphone into the charger, remove the battery and reinsert, then try again."
        }
    }

    // "Cancel" first, then the step's own buttons, at the right.
    footer: RowLayout {
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "updateCancelButton"
            text: "Cancel"
            flat: true
            font.capitalization: Font.MixedCase
            enabled: !model.loading
            onClicked: {
                log.config("Update dialog cancel button pressed")
                dialog.close()
            }
        }
        Button {
            objectName: "useExistingButton"
            visible: dialog.step === "fileExists"
            text: "Use Existing"
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: model.toResetInstructions()
        }
        Button {
            objectName: "transferNewButton"
            visible: dialog.step === "fileExists"
            text: "Transfer New"
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: model.toFileChoice()
        }
        Button {
            objectName: "nextButton"
            visible: dialog.step === "selectFile"
            enabled: model.chosenPath !== ""
            text: "Next"
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: model.toTransferWarning()
        }
        Button {
            objectName: "transferButton"
            visible: dialog.step === "fileSelected" || dialog.step === "transferring"
            enabled: !model.loading
            text: "Transfer"
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: model.transfer()
        }
        Button {
            objectName: "proceedButton"
            visible: dialog.step === "hasTransferred" || dialog.step === "resetting"
            enabled: !model.loading && !model.reconnecting
            text: "Proceed"
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: model.reset()
        }
        Button {
            objectName: "okButton"
            visible: dialog.step === "updateDone"
            text: "Ok"
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: {
                log.config("Update dialog ok button pressed")
                dialog.close()
            }
        }
        Button {
            objectName: "retryUpdateButton"
            visible: dialog.step === "updateFailed"
            enabled: !model.reconnecting
            text: "Retry update (hold mute)"
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: model.retry()
        }
        Item {
            Layout.preferredWidth: 8
        }
    }
}

import QtQuick
import Tidewell
import QtQuick.Controls
import QtQuick.Layouts

// "Manual Connect" and its dialog: choose a serial port, then connect to it without waiting.
// The chosen port is kept by the button until its connect view is built again, also when the
// dialog is cancelled.
MicIconButton {
    id: manualConnect
    objectName: "ManualConnectBtn"

    required property var connectionController
    // The port-name holder of the current connect view.
    property string chosenPort: ""

    text: "Manual Connect"
    glyph: "\ue157"

    MicScreenLog {
        id: log
    }

    onClicked: manualConnectDialog.open()

    Dialog {
        id: manualConnectDialog
        objectName: "manualConnectDialog"

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 420
        modal: true
        title: "Manual Connect"
        closePolicy: Popup.CloseOnEscape

        // Every close but the connect's is a cancel: Escape logs as the "Cancel" button does.
        property bool connecting: false
        onAboutToShow: connecting = false
        onClosed: {
            if (!connecting)
                log.config("Manual Connect: Cancel button pressed")
        }

        // Made for each opening, so the ports are listed on the spot.
        contentItem: Loader {
            active: manualConnectDialog.visible
            sourceComponent: SerialSelectionWidget {
                portChosen: function (port) {
                    log.config("Manual Connect: Port " + port + " selected")
                    manualConnect.chosenPort = port
                }
            }
        }

        footer: DialogButtonBox {
            Button {
                objectName: "cancelButton"
                text: "Cancel"
                flat: true
                font.capitalization: Font.MixedCase
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                onClicked: manualConnectDialog.close()
            }
            Button {
                objectName: "connectButton"
                text: "Connect"
                flat: true
                font.capitalization: Font.MixedCase
                enabled: manualConnect.chosenPort.length > 0
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                onClicked: {
                    log.config("Manual Connect: Connect button pressed")
                    manualConnectDialog.connecting = true
                    manualConnect.connectionController.connectPort(manualConnect.chosenPort)
                    manualConnectDialog.close()
                }
            }
        }
    }
}

import QtQuick
import Tidewell
import QtQuick.Controls
import QtQuick.Layouts

// The "Microphones" tab: the cable notice, then the connect view, the connected microphone's
// panel or the connection's busy notice, then the one-at-a-time note.
Item {
    id: micLoader
    objectName: "micLoaderWidget"

    MicConnectionControllerState {
        id: connectionControllerState
    }
    MicConnectionModel {
        id: connection
    }

    // The update dialog belongs to the tab, not the panel, which a reconnect replaces under it.
    // Each opening makes a new one, so it starts at its first step with an idle controller.
    function openUpdateDialog() {
        const dialog = updateDialog.createObject(micLoader)
        dialog.closed.connect(dialog.destroy)
        dialog.open()
    }

    Component {
        id: updateDialog
        MicUpdateDialog {}
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Label {
            objectName: "cableNoticeText"
            Layout.fillWidth: true
            text: "Use of the Tidewell Microphone update tool requires the USB RS232 to Micro USB cable. Kestrin part number 7302-00958."
            color: KsTheme.red
            font.bold: true
            wrapMode: Text.Wrap
        }

        Loader {
            objectName: "micLoaderContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: connectionControllerState.loading ? busyNotice
                                                         : (connection.connected ? connectedPanel : connectView)
        }

        Label {
            objectName: "oneAtATimeNoteText"
            Layout.fillWidth: true
            text: "Note: You may only update one microphone at a time."
            color: KsTheme.red
            wrapMode: Text.Wrap
        }
    }

    Component {
        id: connectView
        MicConnectWidget {
            connectionController: connectionControllerState
        }
    }
    Component {
        id: connectedPanel
        MicUpdateWidget {
            connectionController: connectionControllerState
            onUpdateRequested: micLoader.openUpdateDialog()
        }
    }
    Component {
        id: busyNotice
        Item {
            Column {
                anchors.centerIn: parent
                spacing: 12

                BusyIndicator {
                    objectName: "micConnectionBusyIndicator"
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: true
                }
                Label {
                    objectName: "micConnectionBusyText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: connection.connected ? "Disconnecting..." : "Connecting to microphone..."
                }
            }
        }
    }
}

import QtQuick
import Tidewell
import QtQuick.Controls
import QtQuick.Layouts

// The connect view: the found microphones (or a spinner while scanning, or the hint), then
// "Scan" and "Manual Connect". Built anew, list and Manual Connect holder included, whenever the
// scan controller changes.
ColumnLayout {
    id: connectView
    objectName: "micConnectWidget"

    required property var connectionController
    // The found list as read at the last build.
    property var foundRows: []

    spacing: 12

    MicScanControllerState {
        id: scanController
        onStateChanged: connectView.rebuild()
    }
    MicListModel {
        id: foundList
    }
    MicScreenLog {
        id: log
    }

    function rebuild() {
        foundRows = foundList.entries()
        manualConnectBtn.chosenPort = ""
    }

    Component.onCompleted: rebuild()

    Item {
        objectName: "micFoundArea"
        Layout.fillWidth: true
        Layout.preferredHeight: 320

        BusyIndicator {
            objectName: "micScanBusyIndicator"
            anchors.centerIn: parent
            visible: scanController.loading
            running: visible
        }
        MicTableWidget {
            anchors.fill: parent
            visible: !scanController.loading && connectView.foundRows.length > 0
            rows: connectView.foundRows
            connectionController: connectView.connectionController
        }
        Label {
            objectName: "micScanHintText"
            anchors.centerIn: parent
            visible: !scanController.loading && connectView.foundRows.length === 0
            horizontalAlignment: Text.AlignHCenter
            color: KsTheme.grey
            text: "Press 'Scan' to find attached microphones.\nMake sure the microphones are not sleeping\n(shake to wake them up)."
        }
    }

    Rectangle {
        objectName: "micConnectDivider"
        Layout.fillWidth: true
        implicitHeight: 1
        color: "#E0E0E0"
    }

    Row {
        spacing: 12

        MicIconButton {
            objectName: "ScanBtn"
            text: "Scan"
            glyph: "\ue1e0"
            enabled: !scanController.loading && !connectView.connectionController.loading
            onClicked: {
                log.config("ScanBtn pressed")
                scanController.scan()
            }
        }
        ManualConnectBtn {
            id: manualConnectBtn
            enabled: !scanController.loading
            connectionController: connectView.connectionController
        }
    }

    // Keeps the view at the top of the tab.
    Item {
        Layout.fillHeight: true
    }
}

import QtQuick
import Tidewell
import QtQuick.Controls
import QtQuick.Layouts

// The serial ports in a drop-down that cannot be typed into, listed when made, with a refresh
// button. "No ports available" when there are none.
RowLayout {
    id: selection
    objectName: "serialSelectionWidget"

    // function(port), called when a port is chosen.
    property var portChosen: null
    property var ports: portList.list()
    // The drop-down's own text: empty until a port is chosen, emptied when its port is gone.
    property string shownPort: ""

    spacing: 8

    SerialPortList {
        id: portList
    }
    MicScreenLog {
        id: log
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2

        ComboBox {
            id: portBox
            objectName: "portComboBox"
            Layout.fillWidth: true
            editable: false
            model: selection.ports
            currentIndex: selection.ports.indexOf(selection.shownPort)
            displayText: selection.shownPort
            font.capitalization: Font.MixedCase
            onActivated: index => {
                selection.shownPort = selection.ports[index]
                if (selection.portChosen !== null)
                    selection.portChosen(selection.shownPort)
            }
        }
        Label {
            objectName: "noPortsText"
            visible: selection.ports.length === 0
            text: "No ports available"
            color: KsTheme.red
            font: KsTheme.bodySmall
        }
    }

    MicGlyphButton {
        objectName: "refreshPortsButton"
        glyph: "\ue5d5"
        tip: "Refresh"
        Layout.alignment: Qt.AlignTop
        onClicked: {
            log.config("SerialSelectionWidget: Refresh pressed")
            selection.ports = portList.list()
            if (selection.ports.indexOf(selection.shownPort) < 0)
                selection.shownPort = ""
        }
    }
}

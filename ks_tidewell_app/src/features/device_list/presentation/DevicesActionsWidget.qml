import QtQuick
import Tidewell

// The heading row's buttons: the column choice, the export and the help page.
Row {
    objectName: "devicesActionsWidget"
    spacing: 4

    DevicesActionsModel {
        id: actions
    }

    DeviceListOptionsWidget {}
    PanelIconButton {
        objectName: "exportButton"
        // Material icon "share".
        text: "\ue80d"
        tip: "Export device list"
        onClicked: actions.exportList()
    }
    PanelIconButton {
        objectName: "helpButton"
        // Material icon "help_outline".
        text: "\ue8fd"
        tip: "Help (external browser)"
        onClicked: actions.openHelp()
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The address, then a 28 px slot that holds the device page's button while the device is online.
RowLayout {
    id: cell

    required property string ip
    required property bool online
    required property real textOpacity
    required property var tableState

    spacing: 0

    Label {
        objectName: "cellText"
        Layout.fillWidth: true
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font: KsTheme.labelMedium
        opacity: cell.textOpacity
        textFormat: Text.PlainText
        text: cell.ip
    }
    Item {
        objectName: "devicePageSlot"
        Layout.preferredWidth: 28
        Layout.preferredHeight: 28
        Loader {
            anchors.fill: parent
            active: cell.online
            sourceComponent: ToolButton {
                objectName: "devicePageButton"
                padding: 0
                // Material icon "open_in_new".
                text: "\ue89e"
                font.family: KsTheme.iconFontFamily
                font.pixelSize: 18
                onClicked: cell.tableState.openDevicePage(cell.ip)
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The "Network Devices" tab: the top row of panels, a divider, and the device list below.
Rectangle {
    objectName: "networkDevicesWidget"
    color: Material.backgroundColor

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Narrower than its panels need, the top row scrolls sideways with its scroll bar rather
        // than squeeze them; dragging stays with the panels' fields and handle.
        Flickable {
            id: topRow
            objectName: "actionsBarScroller"
            readonly property bool scrolls: actionsBar.minimumWidth > width
            Layout.fillWidth: true
            Layout.preferredHeight: actionsBar.implicitHeight + (scrolls ? sideways.height : 0)
            contentWidth: Math.max(width, actionsBar.minimumWidth)
            contentHeight: actionsBar.implicitHeight
            interactive: false
            clip: true
            ScrollBar.horizontal: ScrollBar {
                id: sideways
                policy: topRow.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            ActionsBar {
                id: actionsBar
                width: topRow.contentWidth
                height: implicitHeight
            }
        }
        MenuSeparator {
            Layout.fillWidth: true
            padding: 0
        }
        DevicesWidget {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}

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

        ActionsBar {
            Layout.fillWidth: true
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

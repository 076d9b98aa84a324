import QtQuick
import QtQuick.Layouts

// The device list panel: the heading row over the table.
Item {
    objectName: "devicesWidget"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            DeviceListHeader {}
            Item {
                Layout.fillWidth: true
            }
            DevicesActionsWidget {}
        }
        DevicesListWidget {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}

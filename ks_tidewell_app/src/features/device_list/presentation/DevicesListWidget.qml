import QtQuick
import QtQuick.Controls
import Tidewell

// The table in a vertical scroll view, "No data" under it while no device is listed.
Flickable {
    id: scroller
    objectName: "devicesListWidget"

    clip: true
    contentWidth: width
    contentHeight: content.height
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AlwaysOn
    }

    DevicesListModel {
        id: listModel
    }

    Column {
        id: content
        width: scroller.width - 12
        spacing: 8

        DeviceTableWidget {
            width: parent.width
        }
        BodyText {
            objectName: "noDataText"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: listModel.empty
            text: "No data"
        }
    }
}

import QtQuick
import Tidewell

// The table, with "No data" under its heading while no device is listed.
Item {
    objectName: "devicesListWidget"

    DevicesListModel {
        id: listModel
    }

    DeviceTableWidget {
        anchors.fill: parent
        noData: listModel.empty
    }
}

import QtQuick
import QtQuick.Layouts

// The top row of the network tab: every panel aligned to the top and as tall as the tallest.
// The discovery panel takes the width the others leave.
RowLayout {
    objectName: "actionsBar"
    spacing: 0

    DiscoveryWidget {
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.alignment: Qt.AlignTop
    }
}

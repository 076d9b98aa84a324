import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The top row of the network tab: every panel aligned to the top and as tall as the tallest,
// vertical dividers between them. The discovery panel takes the width the others leave.
RowLayout {
    objectName: "actionsBar"
    spacing: 0
    // As tall as its tallest panel; the device list below takes the rest.
    Layout.fillHeight: false

    DiscoveryWidget {
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.alignment: Qt.AlignTop
    }
    ToolSeparator {
        orientation: Qt.Vertical
        Layout.fillHeight: true
    }
    FirmwareSelectorWidget {
        // A layout fills its row unless told otherwise.
        Layout.fillWidth: false
        Layout.preferredWidth: 316
        Layout.fillHeight: true
        Layout.alignment: Qt.AlignTop
    }
    ToolSeparator {
        orientation: Qt.Vertical
        Layout.fillHeight: true
    }
    ConfigurationSelectorWidget {
        // A layout fills its row unless told otherwise.
        Layout.fillWidth: false
        Layout.preferredWidth: 316
        Layout.fillHeight: true
        Layout.alignment: Qt.AlignTop
    }
    ToolSeparator {
        orientation: Qt.Vertical
        Layout.fillHeight: true
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The top row of the network tab: every panel aligned to the top and as tall as the tallest,
// vertical dividers between them. The discovery panel takes the width the others leave.
RowLayout {
    objectName: "actionsBar"
    spacing: 0

    // The narrowest row in which every panel keeps its width and its fields stay readable.
    readonly property real minimumWidth: discovery.minimumWidth + firmware.Layout.preferredWidth
                                         + configuration.Layout.preferredWidth + 3 * separator.implicitWidth

    DiscoveryWidget {
        id: discovery
        Layout.fillWidth: true
        Layout.minimumWidth: discovery.minimumWidth
        Layout.fillHeight: true
        Layout.alignment: Qt.AlignTop
    }
    ToolSeparator {
        id: separator
        orientation: Qt.Vertical
        Layout.fillHeight: true
    }
    FirmwareSelectorWidget {
        id: firmware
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
        id: configuration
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

import QtQuick
import QtQuick.Controls
import Tidewell

// "Exit bootloader": a spinner while any device is leaving its bootloader, else the button.
Item {
    id: release
    objectName: "bootloaderReleaseWidget"

    // The row's device (mac and school), so the exit acts on this row's record alone.
    required property string key

    implicitWidth: 36
    implicitHeight: 36

    BootloaderExitState {
        id: exitState
    }

    BusyIndicator {
        objectName: "bootloaderExitSpinner"
        anchors.centerIn: parent
        width: 20
        height: 20
        padding: 0
        visible: exitState.loading
        running: visible
    }
    ToolButton {
        objectName: "exitBootloaderButton"
        anchors.fill: parent
        visible: !exitState.loading
        padding: 0
        // Material icon "replay".
        text: "\ue042"
        font.family: KsTheme.iconFontFamily
        font.pixelSize: 20
        ToolTip.visible: hovered
        ToolTip.text: "Exit bootloader"
        onClicked: exitState.exitBootloader(release.key)
    }
}

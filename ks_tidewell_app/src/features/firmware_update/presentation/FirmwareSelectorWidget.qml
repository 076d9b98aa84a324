import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tidewell

// The "Update" panel: choose a firmware archive, then update the selected devices from it.
ColumnLayout {
    objectName: "firmwareSelectorWidget"
    spacing: 0

    FirmwareSelectorModel {
        id: selector
        onVerifyRequested: text => {
            verifyDialog.details = text
            verifyDialog.open()
        }
    }

    ActionsTitleWidget {
        title: "Update"
        Layout.fillWidth: true
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        spacing: 8

        ActionsButton {
            text: "Select Firmware"
            key: "select_firmware"
            Layout.preferredWidth: 146
            pressAction: selector.busy ? null : () => selector.selectFirmware()
        }
        // Disabled buttons take no hover, so the space around "Update" watches the pointer.
        Item {
            id: updateArea
            objectName: "updateFirmwareArea"
            Layout.preferredWidth: 146
            implicitHeight: updateButton.implicitHeight

            HoverHandler {
                id: updateHover
            }
            ActionsButton {
                id: updateButton
                anchors.fill: parent
                text: "Update"
                key: "update_firmware"
                pressAction: selector.updateEnabled ? () => selector.updateTargets() : null
            }
            ToolTip {
                objectName: "updateFirmwareToolTip"
                parent: updateArea
                visible: updateHover.hovered && selector.selectDevicesHint
                text: "Select device(s)"
            }
        }
    }
    FirmwareFileWidget {
        Layout.fillWidth: true
        Layout.margins: 8
        fileName: selector.fileName
        removable: !selector.busy
        onRemovePressed: selector.removeFirmware()
    }

    FirmwareInfoModelWidget {
        id: verifyDialog
        onCancelPressed: selector.cancelFirmware()
        onSelectPressed: selector.acceptFirmware()
        onDismissed: selector.dismissFirmware()
    }
}

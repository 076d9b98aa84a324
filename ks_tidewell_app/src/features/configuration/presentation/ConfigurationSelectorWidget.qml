import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tidewell

// The "Configuration" panel: choose a configuration file, then send it to the selected devices.
ColumnLayout {
    id: panel
    objectName: "configurationSelectorWidget"
    spacing: 0

    // Opens the verify dialog for a checked file.
    function _dialogBuilder(details) {
        verifyDialog.details = details
        verifyDialog.open()
    }

    ConfigurationSelectorModel {
        id: selector
        onVerifyRequested: text => panel._dialogBuilder(text)
    }

    ActionsTitleWidget {
        title: "Configuration"
        Layout.fillWidth: true
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        spacing: 8

        ActionsButton {
            text: "Select Config"
            key: "select_config"
            Layout.preferredWidth: 146
            pressAction: selector.busy ? null : () => selector.selectConfiguration()
        }
        // Disabled buttons take no hover, so the space around "Update" watches the pointer.
        Item {
            id: updateArea
            objectName: "updateConfigArea"
            Layout.preferredWidth: 146
            implicitHeight: updateButton.implicitHeight

            HoverHandler {
                id: updateHover
            }
            ActionsButton {
                id: updateButton
                anchors.fill: parent
                text: "Update"
                key: "update_config"
                pressAction: selector.updateEnabled ? () => selector.updateTargets() : null
            }
            ToolTip {
                objectName: "updateConfigToolTip"
                parent: updateArea
                visible: updateHover.hovered && selector.selectDevicesHint
                text: "Select device(s)"
            }
        }
    }
    ConfigurationFileWidget {
        Layout.fillWidth: true
        Layout.margins: 8
        fileName: selector.fileName
        removable: !selector.busy
        onRemovePressed: selector.removeConfiguration()
    }

    ConfigurationInfoWidget {
        id: verifyDialog
        onSelectPressed: selector.acceptConfiguration()
        onCancelPressed: selector.dismissConfiguration()
        onDismissed: selector.dismissConfiguration()
    }
}

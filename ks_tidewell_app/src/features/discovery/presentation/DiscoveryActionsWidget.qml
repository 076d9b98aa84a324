import QtQuick
import QtQuick.Controls
import Tidewell
import QtQuick.Layouts

// "New Scan" above "Refresh", usable while a school is selected and no run is loading; the
// progress ring lies over the lower part while a run is loading.
Item {
    id: column
    objectName: "discoveryActionsWidget"

    readonly property bool actionsEnabled: actions.schoolSelected && !actions.loading

    implicitWidth: buttons.implicitWidth
    implicitHeight: buttons.implicitHeight

    DiscoveryActionsModel {
        id: actions
    }

    // Disabled buttons take no hover, so the column itself watches the pointer.
    HoverHandler {
        id: columnHover
    }
    ToolTip {
        objectName: "selectSchoolToolTip"
        parent: column
        visible: columnHover.hovered && !actions.schoolSelected
        text: "Please Select a school!"
    }

    ColumnLayout {
        id: buttons
        spacing: 4

        ActionsButton {
            id: newScanButton
            text: "New Scan"
            key: "new_scan"
            hoverEnabled: true
            Layout.preferredWidth: 150
            pressAction: column.actionsEnabled ? () => actions.newScan() : null

            ToolTip {
                objectName: "newScanToolTip"
                parent: newScanButton
                visible: newScanButton.hovered && actions.schoolSelected
                text: "This action will clear the existing devices list."
            }
        }
        ActionsButton {
            text: "Refresh"
            key: "refresh"
            Layout.preferredWidth: 150
            pressAction: column.actionsEnabled ? () => actions.refresh() : null
        }
    }

    // Made in the same turn as the run's loading state, so the ring watches the repository
    // before the first sweep starts.
    Loader {
        objectName: "discoveryStatusLoader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        active: actions.loading
        asynchronous: false
        sourceComponent: DiscoveryStatusWidget {}
    }
}

import QtQuick
import QtQuick.Layouts

// The "Discovery" panel: its title, then the school area beside the action column.
ColumnLayout {
    objectName: "discoveryWidget"
    spacing: 0

    // Enough for a school row's name and range and for the add form's fields with their labels.
    readonly property real minimumSchoolAreaWidth: 395
    readonly property real minimumWidth: minimumSchoolAreaWidth + actionColumn.implicitWidth + 3 * 8

    ActionsTitleWidget {
        title: "Discovery"
        Layout.fillWidth: true
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        Layout.bottomMargin: 8
        spacing: 8

        DiscoverySchoolWidget {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
        }
        DiscoveryActionsWidget {
            id: actionColumn
            Layout.alignment: Qt.AlignTop
        }
    }
}

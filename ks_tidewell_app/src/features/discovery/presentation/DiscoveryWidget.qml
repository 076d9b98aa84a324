import QtQuick
import QtQuick.Layouts

// The "Discovery" panel: its title, then the school area beside the action column.
ColumnLayout {
    objectName: "discoveryWidget"
    spacing: 0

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
            Layout.alignment: Qt.AlignTop
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One school: selection box, name and range (a tap fills the add form), the eye that shows or
// hides its devices, and the delete button.
RowLayout {
    id: row

    // The row's map from SchoolListModel.rows.
    required property var school
    required property var schoolList
    property bool deleteEnabled: true

    objectName: "schoolWidget:" + school.id
    spacing: 4

    CheckBox {
        objectName: "selectedCheckBox"
        // Dense rows, so the box shows several schools.
        topPadding: 0
        bottomPadding: 0
        checked: row.school.isSelected
        onToggled: row.schoolList.setSelected(row.school.id, checked)
    }
    BodyText {
        objectName: "nameText"
        text: row.school.name
        elide: Text.ElideRight
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        TapHandler {
            onTapped: row.schoolList.tap(row.school.id)
        }
    }
    BodyText {
        objectName: "rangeText"
        text: row.school.startAddress + " - " + row.school.endAddress
        elide: Text.ElideRight
        Layout.fillWidth: true
        Layout.preferredWidth: 2
        TapHandler {
            onTapped: row.schoolList.tap(row.school.id)
        }
    }
    ToolButton {
        objectName: "visibilityButton"
        // Material icons "visibility" and "visibility_off".
        text: row.school.devicesVisibleInList ? "\ue8f4" : "\ue8f5"
        font.family: KsTheme.iconFontFamily
        font.pixelSize: 20
        implicitWidth: 36
        implicitHeight: 32
        enabled: !row.school.isSelected
        onClicked: row.schoolList.toggleVisibility(row.school.id)
    }
    ToolButton {
        objectName: "deleteButton"
        // Material icon "delete".
        text: "\ue872"
        font.family: KsTheme.iconFontFamily
        font.pixelSize: 20
        implicitWidth: 36
        implicitHeight: 32
        enabled: row.deleteEnabled
        onClicked: row.schoolList.deleteSchool(row.school.id)
    }
}

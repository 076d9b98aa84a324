import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A file panel's box: the numbered steps in grey while no file is chosen, else the chosen file's
// name in a light blue box with a remove button at its right. Its objectNames start with
// `namePrefix` ("firmwareFileHint", "firmwareFileName", "firmwareFileRemove").
Item {
    id: box

    property string namePrefix: ""
    property string fileName: ""
    property var hints: []
    // Off while a run is going on.
    property bool removable: true

    signal removePressed()

    implicitHeight: 76

    Column {
        objectName: box.namePrefix + "Hint"
        anchors.fill: parent
        anchors.margins: 8
        spacing: 2
        visible: box.fileName === ""

        Repeater {
            model: box.hints
            Label {
                required property string modelData
                text: modelData
                textFormat: Text.PlainText
                font: KsTheme.bodySmall
                color: KsTheme.grey
            }
        }
    }

    Rectangle {
        objectName: box.namePrefix + "Chosen"
        anchors.fill: parent
        radius: 4
        color: KsTheme.primaryContainer
        visible: box.fileName !== ""

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            spacing: 4

            Column {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 2

                Label {
                    text: "Filename:"
                    textFormat: Text.PlainText
                    font: KsTheme.labelMedium
                }
                Label {
                    objectName: box.namePrefix + "Name"
                    width: parent.width
                    text: box.fileName
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font: KsTheme.bodySmall
                }
            }
            ToolButton {
                objectName: box.namePrefix + "Remove"
                Layout.alignment: Qt.AlignVCenter
                // Material icon "close".
                text: "\ue5cd"
                font.family: KsTheme.iconFontFamily
                font.pixelSize: 18
                enabled: box.removable
                onClicked: box.removePressed()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The school area: the school list above the add form, in a bordered box whose height the drag
// handle in its bottom-right corner changes, within 140..300 px. The height is not stored.
Rectangle {
    id: schoolArea
    objectName: "discoverySchoolWidget"

    readonly property real minimumHeight: 140
    readonly property real maximumHeight: 300
    // Where the box is going; the drawn height follows it over 200 ms.
    property real areaHeight: minimumHeight

    Layout.preferredHeight: areaHeight
    implicitHeight: areaHeight
    border.width: 1
    border.color: KsTheme.grey
    color: "transparent"

    Behavior on Layout.preferredHeight {
        NumberAnimation { duration: 200 }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        SchoolListWidget {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        SchoolAddWidget {
            Layout.fillWidth: true
            Layout.rightMargin: dragHandle.width
        }
    }

    Image {
        id: dragHandle
        objectName: "dragHandle"
        source: "qrc:/assets/images/drag_icon.png"
        width: 15
        height: 15
        sourceSize.width: 15
        sourceSize.height: 15
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        MouseArea {
            // The handle moves with the box, so movements are measured in the window.
            property real lastY: 0

            anchors.fill: parent
            cursorShape: Qt.SizeVerCursor
            onPressed: (mouse) => lastY = mapToItem(null, mouse.x, mouse.y).y
            onPositionChanged: (mouse) => {
                const y = mapToItem(null, mouse.x, mouse.y).y
                schoolArea.areaHeight = Math.max(schoolArea.minimumHeight,
                                                 Math.min(schoolArea.maximumHeight, schoolArea.areaHeight + y - lastY))
                lastY = y
            }
        }
    }
}

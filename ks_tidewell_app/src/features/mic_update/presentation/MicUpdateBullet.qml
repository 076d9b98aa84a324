import QtQuick
import Tidewell
import QtQuick.Controls
import QtQuick.Layouts

// One line of instructions behind a small filled circle.
RowLayout {
    property alias text: line.text
    property alias color: line.color

    Layout.fillWidth: true
    spacing: 8

    Rectangle {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 7
        width: 6
        height: 6
        radius: 3
        color: line.color
    }
    Label {
        id: line
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
}

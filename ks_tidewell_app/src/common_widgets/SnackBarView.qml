import QtQuick
import QtQuick.Controls

// The window's message area: the snack bar its host shows now, across the bottom of the window.
Rectangle {
    id: snackBar
    objectName: "snackBar"

    required property var host

    visible: host.showing
    color: host.background
    height: messageText.implicitHeight + 28

    Label {
        id: messageText
        objectName: "snackBarMessage"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        text: snackBar.host.message
        color: "white"
        wrapMode: Text.Wrap
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    id: myApp
    objectName: "myApp"
    title: "Kestrin Tidewell"
    width: 1280
    height: 800
    visible: true

    // The message area that the navigator key reaches.
    required property var snackBarHost

    Material.primary: Material.Blue
    Material.accent: Material.Blue
    font.family: "Noto Sans"

    HomeScreen {
        anchors.fill: parent
    }

    SnackBarView {
        host: myApp.snackBarHost
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        z: 1
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    objectName: "myApp"
    title: "Kestrin Tidewell"
    width: 1280
    height: 800
    visible: true

    Material.primary: Material.Blue
    Material.accent: Material.Blue
    font.family: "Noto Sans"

    HomeScreen {
        anchors.fill: parent
    }
}

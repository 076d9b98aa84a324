import QtQuick
import QtQuick.Controls

// A panel's title, centred in a box 50 px high.
Item {
    property alias title: titleLabel.text

    implicitWidth: titleLabel.implicitWidth
    implicitHeight: 50
    height: 50

    Label {
        id: titleLabel
        objectName: "actionsTitle"
        anchors.centerIn: parent
        font: KsTheme.headlineMedium
        textFormat: Text.PlainText
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The window's message area: the snack bar its host shows now, at the bottom centre of the
// window. A non-modal popup above every dialog, so a message raised while a dialog is open is
// drawn over the dimming and its action takes clicks.
Popup {
    id: snackBarPopup
    objectName: "snackBarPopup"

    required property var host

    readonly property int minimumWidth: 288
    readonly property int maximumWidth: 568

    parent: Overlay.overlay
    z: 1000
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    visible: host.showing
    padding: 0
    margins: 0
    enter: null
    exit: null
    background: null

    width: Math.max(minimumWidth, Math.min(maximumWidth, snackBarRow.implicitWidth + 32))
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height - height : 0

    contentItem: Rectangle {
        id: snackBar
        objectName: "snackBar"

        color: snackBarPopup.host.background
        implicitHeight: Math.max(48, snackBarRow.implicitHeight + 28)

        Row {
            id: snackBarRow
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 16
            spacing: 8

            Label {
                id: messageText
                objectName: "snackBarMessage"
                width: Math.min(implicitWidth, snackBarPopup.maximumWidth - 32
                                - (actionButton.visible ? actionButton.width + snackBarRow.spacing : 0))
                text: snackBarPopup.host.message
                textFormat: Text.PlainText
                color: snackBarPopup.host.textColor
                wrapMode: Text.Wrap
                anchors.verticalCenter: parent.verticalCenter
            }

            Button {
                id: actionButton
                objectName: "snackBarActionButton"
                visible: text.length > 0
                flat: true
                text: snackBarPopup.host.actionLabel
                font.capitalization: Font.MixedCase
                Material.foreground: Material.accentColor
                anchors.verticalCenter: parent.verticalCenter
                onClicked: snackBarPopup.host.pressAction()
            }
        }
    }
}

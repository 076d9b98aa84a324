import QtQuick
import Tidewell
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    id: myApp
    objectName: "myApp"
    title: "Kestrin Tidewell"
    // Sized for its screen and shown by loadMainWindow, so it never shows at a size that does not fit.

    // The message area that the navigator key reaches.
    required property var snackBarHost

    Material.theme: Material.Light
    Material.primary: Material.Blue
    Material.accent: Material.Blue
    font.family: KsTheme.fontFamily

    // Releases a connected microphone before the window closes.
    ExitHook {
        id: _listener
        objectName: "exitHook"
    }
    onClosing: close => close.accepted = _listener.mayClose(myApp)

    HomeScreen {
        anchors.fill: parent
    }

    SnackBarView {
        host: myApp.snackBarHost
    }

    // While the close releases the microphone, over every dialog: the window says what it waits
    // for. Dimmed but not modal: the window takes input meanwhile, as it did before the close.
    Popup {
        objectName: "exitDisconnectingPopup"
        anchors.centerIn: Overlay.overlay
        closePolicy: Popup.NoAutoClose
        dim: true
        visible: _listener.running
        z: 1000

        Column {
            spacing: 12

            BusyIndicator {
                objectName: "exitDisconnectingIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                running: true
            }
            Label {
                objectName: "exitDisconnectingText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Disconnecting..."
            }
        }
    }
}

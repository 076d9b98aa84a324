import QtQuick
import QtQuick.Dialogs

// The platform's open-file dialog as DialogFilePicker opens it.
FileDialog {
    objectName: "openFileDialog"

    property bool chosen: false
    signal ended()

    fileMode: FileDialog.OpenFile
    onAccepted: {
        chosen = true
        ended()
    }
    onRejected: ended()
}

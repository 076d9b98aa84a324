import QtQuick
import Tidewell

// Shows a checked archive before it is chosen.
VerifyFileDialog {
    objectName: "firmwareInfoDialog"
    title: "Verify firmware"
}

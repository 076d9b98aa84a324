import QtQuick
import Tidewell

// Shows a checked configuration file before it is chosen.
VerifyFileDialog {
    objectName: "configurationInfoDialog"
    title: "Verify Configuration"
}

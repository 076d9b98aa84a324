import QtQuick
import Tidewell

// The chosen configuration file, or the steps to choose one.
SelectedFileBox {
    objectName: "configurationFileWidget"
    namePrefix: "configurationFile"
    hints: ["1. Select a configuration", "2. Select device(s)", "3. Press 'Update'"]
}

import QtQuick
import Tidewell

// The chosen firmware archive, or the steps to choose one.
SelectedFileBox {
    objectName: "firmwareFileWidget"
    namePrefix: "firmwareFile"
    hints: ["1. Select a firmware", "2. Select device(s)", "3. Press 'Update'"]
}

import QtQuick
import Tidewell
import QtQuick.Controls

// "Firmware Update": asks the tab to open the update dialog, which outlives the panel.
Button {
    id: updateButton
    objectName: "firmwareUpdateButton"

    signal updateRequested()

    text: "Firmware Update"
    font.capitalization: Font.MixedCase

    MicScreenLog {
        id: log
    }

    onClicked: {
        log.config("Firmware update button pressed")
        if (updateButton.visible) {
            updateButton.updateRequested()
        }
    }
}

import QtQuick
import QtQuick.Controls

// The gear: opens "Show Column".
PanelIconButton {
    objectName: "columnOptionsButton"
    // Material icon "settings".
    text: "\ue8b8"
    tip: "Settings"
    onClicked: optionsPopUp.openAnew()

    OptionsPopUpWidget {
        id: optionsPopUp
    }
}

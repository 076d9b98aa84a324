import QtQuick
import Tidewell
import QtQuick.Controls

// "More Info" and its dialog, which a tap outside also closes.
Button {
    id: moreInfo
    objectName: "moreInfoButton"

    text: "More Info"
    font.capitalization: Font.MixedCase

    MicScreenLog {
        id: log
    }

    onClicked: {
        log.config("More info button pressed")
        moreInfoDialog.open()
    }

    Dialog {
        id: moreInfoDialog
        objectName: "moreInfoDialog"

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 460
        modal: true
        title: "More Info"
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape

        contentItem: MicInfoContentWidget {}

        footer: DialogButtonBox {
            Button {
                objectName: "closeButton"
                text: "Close"
                flat: true
                font.capitalization: Font.MixedCase
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                onClicked: {
                    log.config("More info dialog close button pressed")
                    moreInfoDialog.close()
                }
            }
        }
    }
}

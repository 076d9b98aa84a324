import QtQuick
import QtQuick.Controls

// A modal dialog showing a checked file's details as plain text, with "Cancel" and "Select".
// Closing it otherwise (Esc) reports `dismissed` instead of either button.
Dialog {
    id: dialog

    property string details: ""
    property bool answered: false

    signal cancelPressed()
    signal selectPressed()
    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 380
    modal: true
    closePolicy: Popup.CloseOnEscape

    onAboutToShow: answered = false
    onClosed: {
        if (!answered)
            dismissed()
    }

    contentItem: Label {
        objectName: dialog.objectName + "Text"
        text: dialog.details
        textFormat: Text.PlainText
        wrapMode: Text.WrapAnywhere
        font: KsTheme.bodySmall
    }

    footer: DialogButtonBox {
        Button {
            objectName: dialog.objectName + "Cancel"
            text: "Cancel"
            flat: true
            font.capitalization: Font.MixedCase
            // No standard role: the dialog must not close before the answer is noted.
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: {
                dialog.answered = true
                dialog.cancelPressed()
                dialog.close()
            }
        }
        Button {
            objectName: dialog.objectName + "Select"
            text: "Select"
            flat: true
            font.capitalization: Font.MixedCase
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: {
                dialog.answered = true
                dialog.selectPressed()
                dialog.close()
            }
        }
    }
}

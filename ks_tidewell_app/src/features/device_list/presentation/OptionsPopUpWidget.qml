import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tidewell

// "Show Column": one tick per optional field; "Apply" stores the choice, "Cancel" drops it.
Dialog {
    id: dialog
    objectName: "optionsPopUp"

    function openAnew() {
        options.reset()
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 400
    modal: true

    ColumnOptionsModel {
        id: options
        // The choice is stored first; the dialog may have been dismissed meanwhile.
        onApplied: {
            if (dialog.opened)
                dialog.close()
        }
    }

    header: Label {
        text: "Show Column"
        horizontalAlignment: Text.AlignHCenter
        font: KsTheme.headlineMedium
        textFormat: Text.PlainText
        topPadding: 16
    }

    contentItem: ColumnLayout {
        spacing: 0
        Repeater {
            model: options.options
            delegate: RowLayout {
                required property var modelData

                objectName: "columnOption:" + modelData.field
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: modelData.title
                    textFormat: Text.PlainText
                }
                CheckBox {
                    objectName: "columnOptionBox:" + modelData.field
                    checked: options.shownFields.indexOf(modelData.field) >= 0
                    onToggled: options.setShown(modelData.field, checked)
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            font.capitalization: Font.MixedCase
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            onClicked: dialog.close()
        }
        Button {
            objectName: "applyButton"
            text: "Apply"
            flat: true
            font.capitalization: Font.MixedCase
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            onClicked: options.apply()
        }
    }
}

import QtQuick
import QtQuick.Controls
import Tidewell
import QtQuick.Controls.Material
import QtQuick.Layouts

// The add form: name, start and end address (3 : 2 : 2) and the add button. Built for the
// tapped school or empty, and built anew whenever the model asks for a new form.
Item {
    objectName: "schoolAddWidget"
    implicitHeight: formLoader.implicitHeight

    SchoolFormModel {
        id: formModel
    }

    // A new form drops the old fields with their messages.
    Loader {
        id: formLoader
        width: parent.width
        sourceComponent: formRow
    }
    Connections {
        target: formModel
        function onFormChanged() {
            formLoader.sourceComponent = null
            formLoader.sourceComponent = formRow
        }
    }

    Component {
        id: formRow
        RowLayout {
            spacing: 8

            SchoolAddInputWidget {
                id: nameInput
                label: "Enter School Name"
                fieldName: "schoolName"
                initialText: formModel.initialName
                validator: (text) => formModel.nameMessage(text)
                Layout.fillWidth: true
                Layout.preferredWidth: 3
                Layout.alignment: Qt.AlignTop
            }
            SchoolAddInputWidget {
                id: startInput
                label: "Start IP"
                fieldName: "startIp"
                initialText: formModel.initialStart
                validator: (text) => formModel.startMessage(text)
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                Layout.alignment: Qt.AlignTop
            }
            SchoolAddInputWidget {
                id: endInput
                label: "End IP"
                fieldName: "endIp"
                initialText: formModel.initialEnd
                // Reads the start field again at each check.
                validator: (text) => formModel.endMessage(startInput.text, text)
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                Layout.alignment: Qt.AlignTop
            }
            RoundButton {
                objectName: "addSchoolButton"
                // Material icon "add" on a filled circle.
                text: "\ue145"
                font.family: KsTheme.iconFontFamily
                font.pixelSize: 20
                highlighted: true
                Layout.alignment: Qt.AlignTop
                onClicked: {
                    const nameValid = nameInput.validate()
                    const startValid = startInput.validate()
                    const endValid = endInput.validate()
                    if (nameValid && startValid && endValid)
                        formModel.submit(nameInput.text, startInput.text, endInput.text)
                }
            }
        }
    }
}

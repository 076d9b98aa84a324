import QtQuick
import Tidewell
import QtQuick.Controls
import QtQuick.Layouts

// The name row: the name with "Edit name"; while editing, a field of at most 16 characters with
// "Submit" and "Cancel" (a tap outside the row cancels too); a ring while a rename runs.
Item {
    id: nameRow
    objectName: "micNameWidget"

    required property string shownName
    // function(name), after a submit has completed, successful or not.
    property var submitted: null
    // function(), after a cancel.
    property var cancelled: null
    property bool editing: false
    // From a submit until its rename has ended: a tap outside no longer cancels.
    property bool submitting: false

    implicitWidth: Math.max(looks.implicitWidth, 300)
    implicitHeight: 44

    MicNameControllerState {
        id: nameController
        onFinished: name => nameRow.endEditing(nameRow.submitted, name)
    }
    MicScreenLog {
        id: log
    }

    function startEditing() {
        log.config("Name edit button pressed")
        editing = true
    }

    function submit(text, how) {
        log.config(how)
        submitting = true
        nameController.set(text)
    }

    function cancel(how) {
        log.config(how)
        endEditing(cancelled)
    }

    function endEditing(callback, name) {
        editing = false
        submitting = false
        if (callback !== null)
            callback(name)
    }

    Loader {
        id: looks
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: nameController.loading ? busyLook : (nameRow.editing ? editingLook : shownLook)
    }

    Component {
        id: busyLook
        BusyIndicator {
            objectName: "nameBusyIndicator"
            implicitWidth: 36
            implicitHeight: 36
            running: true
        }
    }

    Component {
        id: shownLook
        Row {
            spacing: 4
            Label {
                objectName: "nameText"
                anchors.verticalCenter: parent.verticalCenter
                text: nameRow.shownName
                textFormat: Text.PlainText
            }
            MicGlyphButton {
                objectName: "editNameButton"
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue3c9"
                tip: "Edit name"
                onClicked: nameRow.startEditing()
            }
        }
    }

    Component {
        id: editingLook
        Row {
            spacing: 4
            UserEntryWidget {
                id: nameField
                objectName: "nameField"
                anchors.verticalCenter: parent.verticalCenter
                maximumWidth: 250
                maximumEntryLength: 16
                autofocus: true
                text: nameRow.shownName
                submitAction: function (text) {
                    nameRow.submit(text, "Name submit by keypress (enter)")
                }
            }
            MicGlyphButton {
                objectName: "submitNameButton"
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue5ca"
                tip: "Submit"
                onClicked: nameRow.submit(nameField.text, "Name submit by button")
            }
            MicGlyphButton {
                objectName: "cancelNameButton"
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue5cd"
                tip: "Cancel"
                onClicked: nameRow.cancel("Name edit cancel by button")
            }
        }
    }

    // While editing and not yet submitted, a press anywhere outside the row cancels; the press
    // still goes on to whatever lies under it.
    MouseArea {
        parent: nameRow.Window.contentItem
        anchors.fill: parent
        z: 10000
        enabled: nameRow.editing && !nameRow.submitting
        visible: enabled
        onPressed: mouse => {
            const inRow = nameRow.contains(mapToItem(nameRow, mouse.x, mouse.y))
            mouse.accepted = false
            if (!inRow)
                nameRow.cancel("Name edit cancel by tap outside")
        }
    }
}

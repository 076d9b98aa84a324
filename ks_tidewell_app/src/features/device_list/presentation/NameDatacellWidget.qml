import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A device's name. A device with a rename path shows a pencil while hovered; the pencil opens a
// field that renames the device on confirm or Enter. The spinner's state is the table's, so it
// survives a new delegate. Pencil, spinner and editor are built only while shown: a table of
// hundreds of rows builds a label per row.
Item {
    id: cell
    objectName: "nameCell"

    required property string key
    required property string name
    required property bool renamable
    required property bool renaming
    required property real textOpacity
    required property var tableState

    property bool editing: false
    // Lies over the whole window while the editor is open; see outsidePresses.
    property Item pressWatcher: null

    function startEditing() {
        cell.editing = true
        cell.pressWatcher = outsidePresses.createObject(cell.Window.contentItem)
    }
    function stopEditing() {
        cell.editing = false
        if (cell.pressWatcher !== null) {
            cell.pressWatcher.destroy()
            cell.pressWatcher = null
        }
    }
    function confirm(typed) {
        stopEditing()
        cell.tableState.rename(cell.key, typed)
    }

    HoverHandler {
        id: hover
    }

    Loader {
        anchors.centerIn: parent
        active: cell.renaming
        sourceComponent: BusyIndicator {
            objectName: "renameSpinner"
            width: 28
            height: 28
            padding: 0
        }
    }

    RowLayout {
        anchors.fill: parent
        visible: !cell.renaming && !cell.editing
        spacing: 0
        Label {
            objectName: "cellText"
            Layout.fillWidth: true
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font: KsTheme.labelMedium
            opacity: cell.textOpacity
            textFormat: Text.PlainText
            text: cell.name
        }
        Loader {
            active: cell.renamable && hover.hovered
            visible: active
            sourceComponent: ToolButton {
                objectName: "renameButton"
                implicitWidth: 24
                implicitHeight: 24
                padding: 0
                // Material icon "edit".
                text: "\ue3c9"
                font.family: KsTheme.iconFontFamily
                font.pixelSize: 18
                onClicked: cell.startEditing()
            }
        }
    }

    // A press anywhere outside the editor leaves it and drops what was typed, also where nothing
    // takes focus (a row of the table, a title). The watcher lies above everything but only
    // watches, so the press still reaches what is under it.
    Component {
        id: outsidePresses
        Item {
            anchors.fill: parent
            z: 999999
            PointHandler {
                onActiveChanged: {
                    const editor = editorLoader.item
                    if (active && editor !== null && !editor.contains(editor.mapFromItem(null, point.scenePosition)))
                        cell.stopEditing()
                }
            }
        }
    }
    Component.onDestruction: stopEditing()

    Loader {
        id: editorLoader
        anchors.fill: parent
        active: !cell.renaming && cell.editing
        sourceComponent: RowLayout {
            objectName: "renameEditor"
            spacing: 0
            Component.onCompleted: {
                field.text = cell.name
                field.forceActiveFocus()
            }
            TextField {
                id: field
                objectName: "renameField"
                Layout.fillWidth: true
                Layout.maximumHeight: 32
                topPadding: 2
                bottomPadding: 2
                font: KsTheme.labelMedium
                onAccepted: cell.confirm(text)
                // Focus taken elsewhere (a key, another field) leaves the editor as a tap does.
                onActiveFocusChanged: {
                    if (!activeFocus && cell.editing)
                        cell.stopEditing()
                }
            }
            ToolButton {
                objectName: "renameCancelButton"
                focusPolicy: Qt.NoFocus
                implicitWidth: 26
                implicitHeight: 26
                padding: 0
                // Material icon "cancel".
                text: "\ue5c9"
                font.family: KsTheme.iconFontFamily
                font.pixelSize: 22
                onClicked: cell.stopEditing()
            }
            ToolButton {
                objectName: "renameConfirmButton"
                focusPolicy: Qt.NoFocus
                implicitWidth: 26
                implicitHeight: 26
                padding: 0
                // Material icon "check_circle".
                text: "\ue86c"
                font.family: KsTheme.iconFontFamily
                font.pixelSize: 22
                onClicked: cell.confirm(field.text)
            }
        }
    }
}

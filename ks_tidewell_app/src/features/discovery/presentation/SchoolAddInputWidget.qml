import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// An outlined, dense field with a floating label and its message under it. The message shows
// once the user has edited the field, or after a submit asked for every message.
Item {
    id: input

    required property string label
    // Names its field and message: <fieldName>Field, <fieldName>Message.
    required property string fieldName
    // function(text) -> message; "" when valid.
    required property var validator
    property string initialText: ""
    property alias text: field.text
    property bool edited: false
    readonly property string message: edited ? validator(field.text) : ""

    // Shows the message whatever was edited; true when there is none.
    function validate() {
        edited = true
        return message === ""
    }

    implicitHeight: field.implicitHeight + messageText.implicitHeight + 6

    TextField {
        id: field
        objectName: input.fieldName + "Field"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 6
        text: input.initialText
        topPadding: 8
        bottomPadding: 8
        leftPadding: 10
        rightPadding: 10
        font.pixelSize: 13
        selectByMouse: true
        onTextEdited: input.edited = true

        // Qt 6.4's Material field has neither outline nor floating label: both are drawn here.
        background: Rectangle {
            implicitHeight: 36
            radius: 4
            color: "transparent"
            border.width: field.activeFocus ? 2 : 1
            border.color: input.message !== "" ? KsTheme.red
                                               : field.activeFocus ? field.Material.accentColor : KsTheme.grey
        }
    }

    Label {
        objectName: input.fieldName + "Label"
        readonly property bool floating: field.activeFocus || field.text !== ""
        text: input.label
        textFormat: Text.PlainText
        x: field.x + (floating ? 6 : field.leftPadding)
        y: floating ? field.y - height / 2 : field.y + (field.height - height) / 2
        leftPadding: floating ? 4 : 0
        rightPadding: floating ? 4 : 0
        font.pixelSize: floating ? 11 : 13
        color: input.message !== "" ? KsTheme.red : floating && field.activeFocus ? field.Material.accentColor
                                                                                   : "#757575"
        background: Rectangle {
            color: Material.backgroundColor
            visible: parent.floating
        }
    }

    Label {
        id: messageText
        objectName: input.fieldName + "Message"
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.top: field.bottom
        text: input.message
        textFormat: Text.PlainText
        color: KsTheme.red
        font.pixelSize: 11
        height: implicitHeight
    }
}

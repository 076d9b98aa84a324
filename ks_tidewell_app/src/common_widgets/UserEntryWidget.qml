import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A compact outlined single-line field, filled white. Enter calls submitAction with the text;
// with a maximum length, input stops there and no counter is shown. The caller owns the text
// (bind or read `text`) and, optionally, the focus (call forceActiveFocus()).
TextField {
    id: entry

    // function(text), or null.
    property var submitAction: null
    // Logical pixels; Infinity for no bound.
    property real maximumWidth: Infinity
    property bool autofocus: false
    // Characters; 0 for no limit.
    property int maximumEntryLength: 0
    // A font, or null for the window's.
    property var textStyle: null

    implicitWidth: Math.min(maximumWidth, 280)
    width: Math.min(maximumWidth, implicitWidth)
    maximumLength: maximumEntryLength > 0 ? maximumEntryLength : 32767
    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    bottomPadding: 8
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true

    // Qt 6.4's Material field is only underlined: the outline is drawn here.
    background: Rectangle {
        implicitHeight: 36
        color: "white"
        radius: 4
        border.width: entry.activeFocus ? 2 : 1
        border.color: entry.activeFocus ? entry.Material.accentColor : "#9E9E9E"
    }

    Binding on font {
        when: entry.textStyle !== null
        value: entry.textStyle
    }

    onAccepted: {
        if (submitAction !== null)
            submitAction(text)
    }
    Component.onCompleted: {
        if (autofocus)
            forceActiveFocus()
    }
}

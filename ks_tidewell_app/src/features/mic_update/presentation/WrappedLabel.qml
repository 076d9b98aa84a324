import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A label whose lines wrap once a layout gives it less than its longest line. The layout is told
// that line's width: a wrapping text's own implicit width runs all its lines together.
Label {
    id: label

    wrapMode: Text.Wrap
    Layout.preferredWidth: unwrapped.implicitWidth

    Label {
        id: unwrapped
        visible: false
        text: label.text
        font: label.font
        textFormat: label.textFormat
        leftPadding: label.leftPadding
        rightPadding: label.rightPadding
    }
}

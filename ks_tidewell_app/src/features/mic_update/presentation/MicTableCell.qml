import QtQuick
import QtQuick.Controls

// A cell of the found-microphone table: plain text, elided when its column is too narrow, and
// then shown whole in a tooltip while the pointer rests on it.
Label {
    id: cell

    leftPadding: 8
    textFormat: Text.PlainText
    elide: Text.ElideRight

    HoverHandler {
        id: pointer
    }

    ToolTip.visible: pointer.hovered && cell.truncated
    ToolTip.text: cell.text
}

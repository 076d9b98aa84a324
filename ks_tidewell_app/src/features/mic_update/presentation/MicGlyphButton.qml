import QtQuick
import Tidewell
import QtQuick.Controls

// An icon button showing one Material icon; its tool tip says what it does.
ToolButton {
    // A Material Icons code point, such as "\ue3c9" (edit).
    property string glyph: ""
    property string tip: ""

    text: glyph
    font.family: KsTheme.iconFontFamily
    font.pixelSize: 20
    ToolTip.text: tip
    ToolTip.visible: hovered && tip.length > 0
}

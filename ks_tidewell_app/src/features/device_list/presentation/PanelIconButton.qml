import QtQuick
import QtQuick.Controls

// An icon button of the panel's heading row, its tooltip shown while hovered.
ToolButton {
    property string tip: ""

    font.family: KsTheme.iconFontFamily
    font.pixelSize: 24
    ToolTip.visible: hovered
    ToolTip.text: tip
}

import QtQuick
import QtQuick.Controls

// A configuration version: red for a development build, which also says so in a tooltip.
Label {
    id: cell

    property bool development: false
    property bool dimmed: false
    readonly property string tip: development ? "development version" : ""

    objectName: "cellText"
    verticalAlignment: Text.AlignVCenter
    font: KsTheme.labelMedium
    textFormat: Text.PlainText
    color: development ? KsTheme.red : palette.text
    opacity: dimmed ? 0.5 : 1.0

    HoverHandler {
        id: hover
    }
    ToolTip.visible: tip !== "" && hover.hovered
    ToolTip.text: tip
}

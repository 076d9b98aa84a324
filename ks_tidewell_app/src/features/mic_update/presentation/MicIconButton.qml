import QtQuick
import Tidewell
import QtQuick.Controls
import QtQuick.Controls.Material

// A raised button with a Material icon before its label, the label as written.
Button {
    id: control

    // A Material Icons code point, such as "\ue1e0" (usb).
    property string glyph: ""

    font.capitalization: Font.MixedCase

    contentItem: Row {
        spacing: 8

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.glyph
            font.family: KsTheme.iconFontFamily
            font.pixelSize: 18
            color: control.enabled ? control.Material.foreground : control.Material.hintTextColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            color: control.enabled ? control.Material.foreground : control.Material.hintTextColor
        }
    }
}

import QtQuick
import QtQuick.Controls

// Text in the small body style.
Label {
    font: KsTheme.bodySmall
    textFormat: Text.PlainText
}

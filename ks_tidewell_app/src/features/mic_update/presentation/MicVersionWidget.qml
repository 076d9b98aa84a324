import QtQuick
import Tidewell
import QtQuick.Controls

// The connected microphone's version, "n/a" when it reported none.
Label {
    objectName: "micVersionWidget"

    required property string version

    text: version
    textFormat: Text.PlainText
}

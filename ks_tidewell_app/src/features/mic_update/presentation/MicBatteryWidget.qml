import QtQuick
import Tidewell
import QtQuick.Controls

// The connected microphone's battery level in its colour, then the "*" of the legend.
Row {
    objectName: "micBatteryWidget"

    readonly property var levelColours: ({
        good: KsTheme.green,
        low: KsTheme.orange,
        veryLow: KsTheme.red,
        unknown: KsTheme.grey
    })

    MicBatteryModel {
        id: battery
    }

    Label {
        objectName: "batteryValue"
        text: battery.text
        color: parent.levelColours[battery.level]
        font.bold: true
    }
    Label {
        objectName: "batteryStar"
        text: "*"
    }
}

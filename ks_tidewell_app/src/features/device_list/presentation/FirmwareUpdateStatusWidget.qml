import QtQuick
import Tidewell

// The live dot of a device being updated: its colour follows the update's latest step.
Rectangle {
    id: dot
    objectName: "liveStatusDot"

    required property string ip

    readonly property var stepColours: ({
        "running": KsTheme.green,
        "resetRun": KsTheme.amberAccent,
        "bootloader": KsTheme.grey,
        "uploading": KsTheme.orange,
        "waiting": KsTheme.amberAccent,
        "configuration": KsTheme.grey,
        "failure": KsTheme.red,
        "connectionTimeout": KsTheme.grey
    })

    width: 12
    height: 12
    radius: 6
    color: live.step === "" ? KsTheme.amberAccent : (stepColours[live.step] || KsTheme.amberAccent)

    LiveUpdateModel {
        id: live
        address: dot.ip
    }
}

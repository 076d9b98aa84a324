import QtQuick
import QtQuick.Controls
import Tidewell

// The live progress of a device being updated: files and a bar while a file is sent, the step's
// word after a status event, nothing before the first event.
Item {
    id: progress
    objectName: "liveProgress"

    required property string ip
    required property real textOpacity

    readonly property var stepWords: ({
        "resetRun": "Reset",
        "bootloader": "Loader",
        "waiting": "Wait",
        "failure": "Fail"
    })

    LiveUpdateModel {
        id: live
        address: progress.ip
        followProgress: true
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        visible: live.shown === "progress"
        spacing: 2
        BodyText {
            objectName: "liveFiles"
            text: live.filesText
        }
        ProgressBar {
            objectName: "liveBar"
            width: parent.width - 8
            height: 8
            value: live.fraction
        }
    }
    Label {
        objectName: "liveStep"
        anchors.centerIn: parent
        visible: live.shown === "status"
        font: KsTheme.labelMedium
        opacity: progress.textOpacity
        textFormat: Text.PlainText
        text: progress.stepWords[live.step] || ""
    }
}

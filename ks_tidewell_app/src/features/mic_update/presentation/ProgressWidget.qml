import QtQuick
import Tidewell
import QtQuick.Controls

// The transfer's ring: spinning until the first event, then filled to the last percentage with
// that percentage in its middle.
Item {
    objectName: "progressWidget"
    implicitWidth: 96
    implicitHeight: 96

    MicUpdateProgressModel {
        id: progress
    }

    BusyIndicator {
        objectName: "progressWaitingRing"
        anchors.fill: parent
        visible: progress.waiting
        running: progress.waiting
    }

    Canvas {
        id: ring
        objectName: "progressRing"
        anchors.fill: parent
        visible: !progress.waiting
        property real fraction: progress.fraction
        onFractionChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            const radius = Math.min(width, height) / 2 - 6
            ctx.reset()
            ctx.lineWidth = 6
            ctx.strokeStyle = KsTheme.primaryContainer
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, radius, 0, 2 * Math.PI)
            ctx.stroke()
            ctx.strokeStyle = KsTheme.blueAccent
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, radius, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * fraction)
            ctx.stroke()
        }
    }

    Label {
        objectName: "progressPercentText"
        anchors.centerIn: parent
        visible: !progress.waiting
        text: progress.percentText
    }
}

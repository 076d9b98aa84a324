import QtQuick
import QtQuick.Controls
import Tidewell
import QtQuick.Controls.Material

// The progress ring of the running scan and its cancel button. Empty until the first progress
// record; after a cancel the ring spins and the button stays disabled until the run ends.
Item {
    objectName: "discoveryStatusWidget"
    implicitHeight: 48

    DiscoveryStatusModel {
        id: status
    }

    Rectangle {
        anchors.fill: parent
        color: Material.backgroundColor
        visible: status.hasProgress
    }

    Row {
        anchors.centerIn: parent
        spacing: 8
        visible: status.hasProgress

        Item {
            id: ring
            objectName: "progressRing"

            readonly property real value: status.value
            readonly property bool indeterminate: status.cancelled

            width: 36
            height: 36

            onValueChanged: ringCanvas.requestPaint()

            Canvas {
                id: ringCanvas
                anchors.fill: parent
                visible: !ring.indeterminate
                // The ring is made hidden, before any record: a first value of 0 changes nothing,
                // so it is painted whenever it comes into view as well.
                onVisibleChanged: {
                    if (visible)
                        requestPaint()
                }
                onAvailableChanged: requestPaint()
                onPaint: {
                    const context = getContext("2d")
                    const lineWidth = 4
                    const radius = (width - lineWidth) / 2
                    context.reset()
                    context.lineWidth = lineWidth
                    context.strokeStyle = KsTheme.primaryContainer
                    context.beginPath()
                    context.arc(width / 2, height / 2, radius, 0, 2 * Math.PI)
                    context.stroke()
                    context.strokeStyle = Material.accentColor
                    context.beginPath()
                    context.arc(width / 2, height / 2, radius, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * ring.value)
                    context.stroke()
                }
            }
            BusyIndicator {
                anchors.fill: parent
                padding: 0
                visible: ring.indeterminate
                running: ring.indeterminate
            }
        }
        RoundButton {
            objectName: "cancelScanButton"
            anchors.verticalCenter: parent.verticalCenter
            // Material icon "close".
            text: "\ue5cd"
            font.family: KsTheme.iconFontFamily
            font.pixelSize: 18
            enabled: !status.cancelled
            onClicked: status.cancel()
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A device's status: a 36 px indicator, then its word.
RowLayout {
    id: cell
    objectName: "statusCell"

    required property string key
    required property string status
    required property string ip
    required property real textOpacity

    readonly property var dotColours: ({
        "offline": KsTheme.blueAccent,
        "online": KsTheme.green,
        "fail": KsTheme.red,
        "updating": KsTheme.amberAccent,
        "configuration": KsTheme.amber,
        "unknown": KsTheme.grey
    })
    readonly property var words: ({
        "offline": "Offline",
        "online": "Online",
        "bootloader": "Boot",
        "fail": "Fail",
        "configuration": "Configure",
        "unknown": ""
    })

    spacing: 0

    Item {
        Layout.preferredWidth: 36
        Layout.preferredHeight: 36
        Rectangle {
            objectName: "statusDot"
            anchors.centerIn: parent
            visible: cell.status !== "bootloader" && cell.status !== "updating"
            width: 12
            height: 12
            radius: 6
            color: cell.dotColours[cell.status] || KsTheme.grey
        }
        Loader {
            anchors.centerIn: parent
            active: cell.status === "updating"
            sourceComponent: FirmwareUpdateStatusWidget {
                ip: cell.ip
            }
        }
        Loader {
            anchors.fill: parent
            active: cell.status === "bootloader"
            sourceComponent: BootloaderReleaseWidget {
                key: cell.key
            }
        }
    }
    Loader {
        Layout.fillWidth: true
        Layout.fillHeight: true
        active: cell.status === "updating"
        visible: active
        sourceComponent: FirmwareUpdateProgressWidget {
            ip: cell.ip
            textOpacity: cell.textOpacity
        }
    }
    Label {
        objectName: "statusText"
        visible: cell.status !== "updating"
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        verticalAlignment: Text.AlignVCenter
        font: KsTheme.labelMedium
        opacity: cell.textOpacity
        textFormat: Text.PlainText
        text: cell.words[cell.status] || ""
    }
}

import QtQuick
import Tidewell
import QtQuick.Controls

// The transfer view: the ring, then what is happening.
Column {
    objectName: "micUpdateStatusWidget"
    spacing: 12

    ProgressWidget {
        anchors.horizontalCenter: parent.horizontalCenter
    }
    Label {
        objectName: "transferringText"
        text: "Transferring FW update to microphone..."
    }
}

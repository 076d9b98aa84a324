import QtQuick
import Tidewell
import QtQuick.Controls
import QtQuick.Layouts

// The found microphones, one row each in list order: name, model, version, PID over IPEI, and
// the port with its "Connect" and "Locate" buttons.
Item {
    id: table
    objectName: "micTableWidget"

    required property var rows
    required property var connectionController

    // The port column: the longest port name of the list, never past the table's right edge,
    // then the two buttons.
    readonly property var fixedColumnWidths: [180, 260, 100, 160]
    readonly property real portButtonsWidth: 260
    readonly property real portLabelPadding: 8
    readonly property real portNameWidth: {
        let longest = 0
        for (let i = 0; i < rows.length; ++i)
            longest = Math.max(longest, portMetrics.advanceWidth(rows[i].port))
        const free = width - fixedColumnWidths.reduce((sum, w) => sum + w, 0) - portButtonsWidth
        return Math.max(0, Math.min(Math.ceil(longest) + portLabelPadding, free))
    }
    readonly property var columnWidths: fixedColumnWidths.concat([portNameWidth + portButtonsWidth])
    // Every column side by side.
    readonly property real rowWidth: columnWidths.reduce((sum, w) => sum + w, 0)
    // Below the rows for the sideways scroll bar.
    readonly property int scrollBarRoom: 12

    // The font the port cells are drawn in.
    Label {
        id: portFont
        visible: false
    }
    FontMetrics {
        id: portMetrics
        font: portFont.font
    }

    MicScreenLog {
        id: log
    }

    // Narrower than its columns, the table scrolls sideways, the heading with the rows, so the
    // port's buttons stay within reach.
    Flickable {
        id: sideways
        objectName: "micTableScroller"
        readonly property bool scrolls: table.rowWidth > width
        anchors.fill: parent
        contentWidth: Math.max(width, table.rowWidth)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.horizontal: ScrollBar {
            policy: sideways.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Column {
            width: sideways.contentWidth
            height: sideways.height
            spacing: 0

            Row {
                objectName: "micTableHeader"
                height: 40
                    Repeater {
                    model: ["Name", "Model", "Version", "PID", "Port"]
                    Label {
                        required property string modelData
                        required property int index
                        width: table.columnWidths[index]
                        height: 40
                        leftPadding: 8
                        verticalAlignment: Text.AlignVCenter
                        text: modelData
                        font.bold: true
                    }
                }
            }

            Flickable {
                width: parent.width
                height: parent.height - 40
                clip: true
                contentHeight: rowColumn.height
                // The last row stays above the sideways scroll bar.
                bottomMargin: sideways.scrolls ? table.scrollBarRoom : 0
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: rowColumn
                    width: parent.width

                    Repeater {
                        model: table.rows

                        delegate: Rectangle {
                            id: row
                            required property var modelData
                            required property int index

                            objectName: "micTableRow:" + modelData.port
                            width: rowColumn.width
                            height: 56
                            color: index % 2 === 0 ? KsTheme.grey100 : "white"

                            MicLocator {
                                id: locator
                                port: row.modelData.port
                            }

                            Row {
                                anchors.verticalCenter: parent.verticalCenter

                                Label {
                                    objectName: "nameCell"
                                    width: table.columnWidths[0]
                                    leftPadding: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: row.modelData.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                }
                                Label {
                                    objectName: "modelCell"
                                    width: table.columnWidths[1]
                                    leftPadding: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: row.modelData.productName
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                }
                                Label {
                                    objectName: "versionCell"
                                    width: table.columnWidths[2]
                                    leftPadding: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: row.modelData.version
                                    textFormat: Text.PlainText
                                }
                                Label {
                                    objectName: "pidCell"
                                    width: table.columnWidths[3]
                                    leftPadding: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: row.modelData.pid + "\n" + row.modelData.ipei
                                    textFormat: Text.PlainText
                                }
                                Row {
                                    width: table.columnWidths[4]
                                    spacing: 8
                                    anchors.verticalCenter: parent.verticalCenter

                                    Label {
                                        objectName: "portCell"
                                        width: table.portNameWidth
                                        leftPadding: table.portLabelPadding
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: row.modelData.port
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                    }
                                    MicIconButton {
                                        objectName: "ConnectBtn"
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: "Connect"
                                        glyph: "\ue157"
                                        onClicked: {
                                            log.config("ConnectBtn pressed: " + row.modelData.port)
                                            table.connectionController.connectScanned(row.modelData.port, row.modelData)
                                        }
                                    }
                                    Item {
                                        objectName: "LocateBtn"
                                        width: 100
                                        height: 48
                                        anchors.verticalCenter: parent.verticalCenter

                                        Button {
                                            objectName: "locateButton"
                                            anchors.fill: parent
                                            visible: !locator.busy
                                            text: "Locate"
                                            font.capitalization: Font.MixedCase
                                            onClicked: locator.locate()
                                        }
                                        BusyIndicator {
                                            objectName: "locateBusyIndicator"
                                            anchors.centerIn: parent
                                            height: 40
                                            width: 40
                                            visible: locator.busy
                                            running: visible
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

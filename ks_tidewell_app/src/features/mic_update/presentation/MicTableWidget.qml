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

    // Port names are what a technician tells the microphones apart by: the port name takes what
    // its longest name needs, up to the room of 20 wide characters, and the other columns give way
    // for it, each from its usual width down to its least. Only then does the table grow past its
    // area and scroll.
    readonly property var usualColumnWidths: [180, 260, 100, 160]
    readonly property var leastColumnWidths: [120, 180, 70, 132]
    readonly property real portLabelPadding: 8
    readonly property real portNameRoom: Math.ceil(portNameRoomMetrics.advanceWidth) + portLabelPadding
    readonly property real portNameWidth: Math.min(widestOfRows("portNameNeeds"), portNameRoom)
    // The buttons after the port name.
    readonly property real portButtonsWidth: widestOfRows("portButtonsNeed")
    readonly property var columnWidths: givenWay(width - portNameWidth - portButtonsWidth)
                                        .concat([portNameWidth + portButtonsWidth])
    // Every column side by side.
    readonly property real rowWidth: columnWidths.reduce((sum, w) => sum + w, 0)

    // The widest that any row lays out the part of that name, one of the row's own properties.
    function widestOfRows(part) {
        let widest = 0
        for (let i = 0; i < rowColumn.children.length; ++i)
            widest = Math.max(widest, rowColumn.children[i][part] || 0)
        return Math.ceil(widest)
    }

    // The first columns within that room: each shrinks by the same share of what it can spare.
    function givenWay(room) {
        const total = widths => widths.reduce((sum, w) => sum + w, 0)
        const spare = total(usualColumnWidths) - total(leastColumnWidths)
        const share = Math.max(0, Math.min(1, (room - total(leastColumnWidths)) / spare))
        return usualColumnWidths.map((usual, i) => leastColumnWidths[i] + (usual - leastColumnWidths[i]) * share)
    }

    // The font the port cells are drawn in.
    Label {
        id: portFont
        visible: false
    }
    TextMetrics {
        id: portNameRoomMetrics
        font: portFont.font
        text: "m".repeat(20)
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
            id: sidewaysBar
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
                bottomMargin: sideways.scrolls ? sidewaysBar.height : 0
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
                            readonly property real portNameNeeds: portCell.implicitWidth
                            readonly property real portButtonsNeed: portParts.spacing * 2 + connectButton.implicitWidth
                                                                    + locateBox.width
                            width: rowColumn.width
                            height: 56
                            color: index % 2 === 0 ? KsTheme.grey100 : "white"

                            MicLocator {
                                id: locator
                                port: row.modelData.port
                            }

                            Row {
                                anchors.verticalCenter: parent.verticalCenter

                                MicTableCell {
                                    objectName: "nameCell"
                                    width: table.columnWidths[0]
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: row.modelData.name
                                }
                                MicTableCell {
                                    objectName: "modelCell"
                                    width: table.columnWidths[1]
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: row.modelData.productName
                                }
                                MicTableCell {
                                    objectName: "versionCell"
                                    width: table.columnWidths[2]
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: row.modelData.version
                                }
                                MicTableCell {
                                    objectName: "pidCell"
                                    width: table.columnWidths[3]
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: row.modelData.pid + "\n" + row.modelData.ipei
                                }
                                Row {
                                    id: portParts
                                    width: table.columnWidths[4]
                                    spacing: 8
                                    anchors.verticalCenter: parent.verticalCenter

                                    MicTableCell {
                                        id: portCell
                                        objectName: "portCell"
                                        width: table.portNameWidth
                                        leftPadding: table.portLabelPadding
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: row.modelData.port
                                    }
                                    MicIconButton {
                                        id: connectButton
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
                                        id: locateBox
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

import QtQuick
import Tidewell
import QtQuick.Controls
import QtQuick.Layouts

// The connected microphone's panel, one centred row: picture, the name/version/battery block
// with its four buttons, the battery legend, and the service console while it is shown. The
// row holds the keyboard focus (taken again at every rebuild) on which the console chord works.
FocusScope {
    id: panel
    objectName: "micUpdateWidget"

    required property var connectionController

    // "Firmware Update" was pressed; the tab owns the dialog.
    signal updateRequested()

    focus: true

    ConsoleChordModel {
        id: chord
        scope: panel
        onConsoleShownChanged: panel.forceActiveFocus()
    }
    MicConnectionModel {
        id: connection
        onChanged: panel.forceActiveFocus()
    }
    MicPictureModel {
        id: picture
    }
    MicListModel {
        id: foundList
    }
    MicScreenLog {
        id: log
    }

    Component.onCompleted: forceActiveFocus()

    // Smaller than its row, the panel scrolls with its scroll bars rather than squeeze or cut off
    // the console; dragging stays with the name's field and the console's text.
    Flickable {
        id: panelView
        objectName: "micPanelScroller"
        anchors.fill: parent
        // Beside the row for the vertical scroll bar, below it for the sideways one.
        readonly property int scrollBarRoom: 12
        readonly property bool scrollsSideways: row.implicitWidth > width
        readonly property bool scrollsDown: row.implicitHeight > height
        contentWidth: Math.max(width, row.implicitWidth + (scrollsDown ? scrollBarRoom : 0))
        contentHeight: Math.max(height, row.implicitHeight + (scrollsSideways ? scrollBarRoom : 0))
        interactive: false
        clip: true
        ScrollBar.horizontal: ScrollBar {
            policy: panelView.scrollsSideways ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
        ScrollBar.vertical: ScrollBar {
            policy: panelView.scrollsDown ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        RowLayout {
            id: row
            width: panelView.contentWidth
            height: panelView.contentHeight
            // Tighter while the console needs the room.
            spacing: chord.consoleShown ? 16 : 32

            Item {
                Layout.fillWidth: !chord.consoleShown
            }

            Item {
                objectName: "micPictureSquare"
                Layout.preferredWidth: 240
                Layout.preferredHeight: 240
                Layout.alignment: Qt.AlignVCenter

                Image {
                    objectName: "micPicture"
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectFit
                    source: picture.source
                }
            }

            ColumnLayout {
                objectName: "micInfoBlock"
                Layout.alignment: Qt.AlignVCenter
                spacing: 12

                GridLayout {
                    columns: 2
                    columnSpacing: 8
                    rowSpacing: 8

                    Label {
                        text: "Name: "
                        font.bold: true
                    }
                    MicNameWidget {
                        shownName: connection.shownName
                        submitted: function (name) {
                            connection.reread()
                            panel.forceActiveFocus()
                        }
                        cancelled: function () {
                            connection.reread()
                            panel.forceActiveFocus()
                        }
                    }
                    Label {
                        text: "Version: "
                        font.bold: true
                    }
                    MicVersionWidget {
                        version: connection.version
                    }
                    Label {
                        text: "Battery: "
                        font.bold: true
                    }
                    MicBatteryWidget {}
                }

                RowLayout {
                    spacing: 12

                    MicUpdateBtnWidget {
                        Layout.preferredWidth: 190
                        onUpdateRequested: panel.updateRequested()
                    }
                    MicInfoBtnWidget {
                        Layout.preferredWidth: 190
                    }
                }
                RowLayout {
                    spacing: 12

                    MicRegistrationBtnWidget {
                        Layout.preferredWidth: 190
                    }
                    MicIconButton {
                        objectName: "DisconnectBtn"
                        Layout.preferredWidth: 190
                        text: "Disconnect"
                        glyph: "\ue16f"
                        onClicked: {
                            log.config("Disconnect button pressed")
                            foundList.clear()
                            panel.connectionController.disconnect()
                        }
                    }
                }
            }

            Column {
                objectName: "batteryLegend"
                Layout.alignment: Qt.AlignVCenter
                spacing: 4

                Label {
                    text: "*Battery Conditions:"
                    font.bold: true
                }
                Label {
                    objectName: "batteryLegendGood"
                    text: "  GOOD: Microphone may be\n  updated."
                    textFormat: Text.PlainText
                }
                Label {
                    objectName: "batteryLegendLow"
                    text: "  LOW/VERY LOW:\n  Microphone\n  must be charged before\n  updating."
                    textFormat: Text.PlainText
                }
            }

            // The service console stands here while it is shown; hiding it ends its state.
            Loader {
                objectName: "micConsoleArea"
                visible: chord.consoleShown
                active: chord.consoleShown
                Layout.alignment: Qt.AlignVCenter
                Layout.preferredWidth: 340
                Layout.preferredHeight: 520
                sourceComponent: MicConsoleWidget {}
            }

            Item {
                Layout.fillWidth: !chord.consoleShown
            }
        }
    }
}

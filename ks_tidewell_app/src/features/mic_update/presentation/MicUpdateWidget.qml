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

    Component.onCompleted: {
        panelView.followsConsole = chord.consoleShown
        forceActiveFocus()
    }

    // With the console shown, the spacing, the picture and the legend give way for it; smaller
    // than its row even then, the panel scrolls with its scroll bars and the wheel rather than
    // squeeze or cut off the console. Dragging stays with the name's field and the console's text.
    Flickable {
        id: panelView
        objectName: "micPanelScroller"
        anchors.fill: parent
        readonly property bool scrollsSideways: row.Layout.minimumWidth > width
        readonly property bool scrollsDown: row.implicitHeight > height
        // What the scroll bars leave in view.
        readonly property real shownWidth: width - (scrollsDown ? verticalBar.width : 0)
        readonly property real shownHeight: height - (scrollsSideways ? sidewaysBar.height : 0)
        contentWidth: Math.max(width, row.Layout.minimumWidth + (scrollsDown ? verticalBar.width : 0))
        contentHeight: Math.max(height, row.implicitHeight + (scrollsSideways ? sidewaysBar.height : 0))
        // A panel built with the console shown keeps it in view while the layout settles and
        // changes, until the technician scrolls.
        property bool followsConsole: false
        interactive: false
        clip: true
        onShownWidthChanged: Qt.callLater(bringConsoleIntoView)
        onShownHeightChanged: Qt.callLater(bringConsoleIntoView)
        onContentWidthChanged: Qt.callLater(bringConsoleIntoView)
        onContentHeightChanged: Qt.callLater(bringConsoleIntoView)
        ScrollBar.horizontal: ScrollBar {
            id: sidewaysBar
            policy: panelView.scrollsSideways ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            onPressedChanged: panelView.followsConsole = false
        }
        ScrollBar.vertical: ScrollBar {
            id: verticalBar
            policy: panelView.scrollsDown ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            onPressedChanged: panelView.followsConsole = false
        }

        // Where the view stands along one axis once the console's extent is in view: wholly if it
        // fits, else its far end, where the command line and "Send" are.
        function keptInView(position, start, size, shown, farthest) {
            const wanted = size > shown ? start + size - shown
                                        : Math.min(start, Math.max(position, start + size - shown))
            return Math.max(0, Math.min(wanted, farthest))
        }
        function bringConsoleIntoView() {
            if (!followsConsole || !chord.consoleShown)
                return
            contentX = keptInView(contentX, consoleArea.x, consoleArea.width, shownWidth, contentWidth - width)
            contentY = keptInView(contentY, consoleArea.y, consoleArea.height, shownHeight, contentHeight - height)
        }

        WheelScroller {
            width: panelView.contentWidth
            height: panelView.contentHeight
            view: panelView
            onScrolled: panelView.followsConsole = false
        }

        RowLayout {
            id: row
            width: panelView.contentWidth - (panelView.scrollsDown ? verticalBar.width : 0)
            height: panelView.contentHeight - (panelView.scrollsSideways ? sidewaysBar.height : 0)
            spacing: chord.consoleShown ? spacingBesideConsole : 32

            // Beside the console, first the spacing gives way, then the picture, then the legend,
            // whose lines wrap. Each is reckoned from the view's width, not the row's, which
            // follows from them.
            readonly property real pictureSize: 240
            readonly property real pictureLeast: 80
            readonly property real consoleLeast: 300
            readonly property real legendLeast: 120
            readonly property real spacingBesideConsole: Math.max(8, Math.min(16,
                (panelView.shownWidth - pictureSize - infoBlock.implicitWidth - legend.implicitWidth - consoleLeast) / 3))
            readonly property real legendRoom: panelView.shownWidth - pictureLeast - infoBlock.implicitWidth - consoleLeast
                                               - 3 * spacingBesideConsole

            Item {
                visible: !chord.consoleShown
                Layout.fillWidth: true
            }

            Item {
                objectName: "micPictureSquare"
                Layout.fillWidth: true
                Layout.preferredWidth: row.pictureSize
                Layout.maximumWidth: row.pictureSize
                Layout.minimumWidth: chord.consoleShown ? row.pictureLeast : row.pictureSize
                Layout.preferredHeight: row.pictureSize
                Layout.alignment: Qt.AlignVCenter

                Image {
                    objectName: "micPicture"
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectFit
                    source: picture.source
                }
            }

            ColumnLayout {
                id: infoBlock
                objectName: "micInfoBlock"
                Layout.alignment: Qt.AlignVCenter
                Layout.minimumWidth: implicitWidth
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

            // Narrowed for the console, its lines wrap.
            ColumnLayout {
                id: legend
                objectName: "batteryLegend"
                Layout.alignment: Qt.AlignVCenter
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Layout.minimumWidth: chord.consoleShown ? Math.max(row.legendLeast, Math.min(implicitWidth, row.legendRoom))
                                                        : implicitWidth
                spacing: 4

                WrappedLabel {
                    Layout.fillWidth: true
                    text: "*Battery Conditions:"
                    font.bold: true
                }
                WrappedLabel {
                    objectName: "batteryLegendGood"
                    Layout.fillWidth: true
                    text: "  GOOD: Microphone may be\n  updated."
                    textFormat: Text.PlainText
                }
                WrappedLabel {
                    objectName: "batteryLegendLow"
                    Layout.fillWidth: true
                    text: "  LOW/VERY LOW:\n  Microphone\n  must be charged before\n  updating."
                    textFormat: Text.PlainText
                }
            }

            // The service console stands here while it is shown, taking the remaining width;
            // hiding it ends its state. Wherever the layout moves it, it is kept in view.
            Loader {
                id: consoleArea
                objectName: "micConsoleArea"
                visible: chord.consoleShown
                active: chord.consoleShown
                Layout.alignment: Qt.AlignVCenter
                Layout.fillWidth: true
                Layout.minimumWidth: row.consoleLeast
                Layout.preferredWidth: row.consoleLeast
                Layout.preferredHeight: 520
                sourceComponent: MicConsoleWidget {}
                onXChanged: Qt.callLater(panelView.bringConsoleIntoView)
                onYChanged: Qt.callLater(panelView.bringConsoleIntoView)
                onWidthChanged: Qt.callLater(panelView.bringConsoleIntoView)
                onHeightChanged: Qt.callLater(panelView.bringConsoleIntoView)
            }

            Item {
                visible: !chord.consoleShown
                Layout.fillWidth: true
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tidewell

// The device table: a heading row over one delegate per device, highlighted devices first, in a
// vertical scroll view. Only the rows in view and a few around them exist, so a school of
// hundreds of devices lays out as fast as a few. Rows are updated in place, so a row's cells
// keep their state across list changes. Columns wider than the view scroll sideways, the heading
// with the rows.
ListView {
    id: deviceTable
    objectName: "deviceTableWidget"

    // "No data" under the heading.
    property bool noData: false
    readonly property int columnSpacing: 8
    readonly property int checkBoxWidth: stateOfTable.selectable ? 40 : 0
    readonly property int statusMinWidth: 98
    // Every column at its least width.
    readonly property real minimumRowWidth: {
        let used = statusMinWidth + (stateOfTable.selectable ? checkBoxWidth + columnSpacing : 0)
        for (const column of stateOfTable.columns)
            used += column.width + columnSpacing
        return used
    }
    readonly property int flexibleColumns: {
        let flexible = 1
        for (const column of stateOfTable.columns) {
            if (!column.fixedWidth)
                flexible += 1
        }
        return flexible
    }
    // The view less room for the vertical scroll bar, or more when the columns need it.
    readonly property real rowWidth: Math.max(width - verticalBar.width, minimumRowWidth)
    // What the columns with a minimum width share beyond their minimum.
    readonly property real extraWidth: (rowWidth - minimumRowWidth) / flexibleColumns

    function widthOf(column) {
        return column.fixedWidth ? column.width : column.width + extraWidth
    }

    clip: true
    // Scrolled to the end, the last column stands clear of the vertical scroll bar, and the last
    // row above the sideways one: both are drawn over the rows.
    contentWidth: rowWidth + verticalBar.width
    bottomMargin: sidewaysBar.visible ? sidewaysBar.height : 0
    flickableDirection: Flickable.AutoFlickDirection
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        id: verticalBar
        policy: ScrollBar.AlwaysOn
    }
    ScrollBar.horizontal: ScrollBar {
        id: sidewaysBar
        objectName: "deviceTableSidewaysBar"
        policy: deviceTable.contentWidth > deviceTable.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }
    model: stateOfTable.rows
    delegate: DeviceRowWidget {
        width: deviceTable.rowWidth
        table: deviceTable
        tableState: stateOfTable
    }

    DeviceTableState {
        id: stateOfTable
    }

    header: Row {
        objectName: "deviceTableHeading"
        height: 40
        spacing: deviceTable.columnSpacing

        Item {
            width: deviceTable.checkBoxWidth
            height: parent.height
            visible: stateOfTable.selectable
            CheckBox {
                objectName: "headingCheckBox"
                anchors.centerIn: parent
                tristate: true
                checkState: stateOfTable.headingCheckState
                nextCheckState: function () { return checkState }
                onClicked: stateOfTable.toggleAll()
            }
        }
        Label {
            objectName: "heading:status"
            width: deviceTable.statusMinWidth + deviceTable.extraWidth
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            text: "Status"
            font: KsTheme.labelLarge
            textFormat: Text.PlainText
        }
        Repeater {
            model: stateOfTable.columns
            delegate: Item {
                id: heading
                required property var modelData
                required property int index
                readonly property bool sorted: stateOfTable.sortIndex === index + 1

                objectName: "heading:" + modelData.field
                width: deviceTable.widthOf(modelData)
                height: parent.height

                Row {
                    anchors.fill: parent
                    Label {
                        // The arrow follows the title rather than the column's far edge.
                        width: Math.min(implicitWidth, parent.width - (heading.sorted ? arrow.width : 0))
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.Wrap
                        text: heading.modelData.title
                        font: KsTheme.labelMedium
                        textFormat: Text.PlainText
                    }
                    Label {
                        id: arrow
                        objectName: "sortArrow"
                        visible: heading.sorted
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        // Material icons "arrow_upward" and "arrow_downward".
                        text: stateOfTable.ascending ? "\ue5d8" : "\ue5db"
                        font.family: KsTheme.iconFontFamily
                        font.pixelSize: 16
                    }
                }
                TapHandler {
                    enabled: heading.modelData.sortable
                    onTapped: stateOfTable.sortBy(heading.index + 1)
                }
            }
        }
    }

    footer: Item {
        width: deviceTable.rowWidth
        height: deviceTable.noData ? noDataText.height + 8 : 0
        BodyText {
            id: noDataText
            objectName: "noDataText"
            y: 8
            anchors.horizontalCenter: parent.horizontalCenter
            visible: deviceTable.noData
            text: "No data"
        }
    }
}

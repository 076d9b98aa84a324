import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tidewell

// One device's row. Highlighted rows use the table's background and full text; the others are
// Grey 100 with dimmed text and never take a tick.
Rectangle {
    id: row

    required property var table
    required property var tableState
    required property int index
    required property string key
    required property bool highlighted
    required property string status
    required property string name
    required property string ip
    required property var cells
    required property string cfgVerText
    required property bool cfgVerDevelopment
    required property bool renamable
    required property bool selected
    required property bool selectable
    required property bool renaming

    readonly property real textOpacity: highlighted ? 1.0 : 0.6

    objectName: "deviceRow:" + key
    height: 36
    color: highlighted ? Material.backgroundColor : KsTheme.grey100

    Row {
        anchors.fill: parent
        spacing: row.table.columnSpacing

        Item {
            width: row.table.checkBoxWidth
            height: row.height
            visible: row.tableState.selectable
            Loader {
                anchors.centerIn: parent
                active: row.tableState.selectable
                // The tick is the selection's: a click asks for the change and never sets the
                // box itself, so the box shows whatever the selection then holds.
                sourceComponent: CheckBox {
                    objectName: "rowCheckBox"
                    enabled: row.selectable
                    checked: row.selected
                    nextCheckState: function () { return checkState }
                    onClicked: row.tableState.toggleRow(row.index, !checked)
                }
            }
        }
        StatusDatacellWidget {
            width: row.table.statusMinWidth + row.table.extraWidth
            height: row.height
            key: row.key
            status: row.status
            ip: row.ip
            textOpacity: row.textOpacity
        }
        Repeater {
            model: row.tableState.columns
            delegate: Loader {
                required property var modelData

                objectName: "cell:" + modelData.field
                width: row.table.widthOf(modelData)
                height: row.height
                sourceComponent: {
                    switch (modelData.field) {
                    case "ip": return ipCell
                    case "cfgVer": return cfgVerCell
                    case "mac": return macCell
                    case "name": return nameCell
                    default: return plainCell
                    }
                }
                property string field: modelData.field
            }
        }
    }

    Component {
        id: plainCell
        Label {
            objectName: "cellText"
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font: KsTheme.labelMedium
            opacity: row.textOpacity
            textFormat: Text.PlainText
            text: row.cells[parent.field]
        }
    }
    Component {
        id: macCell
        TextEdit {
            objectName: "cellText"
            verticalAlignment: Text.AlignVCenter
            readOnly: true
            selectByMouse: true
            font: KsTheme.labelMedium
            opacity: row.textOpacity
            textFormat: TextEdit.PlainText
            text: row.cells["mac"]
        }
    }
    Component {
        id: nameCell
        NameDatacellWidget {
            key: row.key
            name: row.name
            renamable: row.renamable
            renaming: row.renaming
            textOpacity: row.textOpacity
            tableState: row.tableState
        }
    }
    Component {
        id: ipCell
        IPDatacellWidget {
            ip: row.ip
            online: row.status === "online"
            textOpacity: row.textOpacity
            tableState: row.tableState
        }
    }
    Component {
        id: cfgVerCell
        ConfigVersionCell {
            text: row.cfgVerText
            development: row.cfgVerDevelopment
            dimmed: !row.highlighted
        }
    }
}

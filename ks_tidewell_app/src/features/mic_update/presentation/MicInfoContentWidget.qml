import QtQuick
import Tidewell
import QtQuick.Controls
import QtQuick.Layouts

// The connected microphone's details, following the current connection record while shown.
GridLayout {
    objectName: "micInfoContentWidget"

    columns: 2
    columnSpacing: 12
    rowSpacing: 8

    MicConnectionModel {
        id: connection
    }

    Label { text: "Product Name: "; font.bold: true }
    Label { objectName: "productNameValue"; text: connection.productName; textFormat: Text.PlainText }
    Label { text: "Model: "; font.bold: true }
    Label { objectName: "modelValue"; text: connection.model; textFormat: Text.PlainText }
    Label { text: "PID: "; font.bold: true }
    Label { objectName: "pidValue"; text: connection.pid; textFormat: Text.PlainText }
    Label { text: "IPEI: "; font.bold: true }
    Label { objectName: "ipeiValue"; text: connection.ipei; textFormat: Text.PlainText }
    Label { text: "Base Station/RFPI: "; font.bold: true }
    Label { objectName: "rfpiValue"; text: connection.rfpi; textFormat: Text.PlainText }
    Label { text: "DECT region: "; font.bold: true }
    Label { objectName: "dectRegionValue"; text: connection.dectRegion; textFormat: Text.PlainText }
    Label { text: "Shadeon Mode: "; font.bold: true }
    Label { objectName: "shadeonModeValue"; text: connection.shadeonMode; textFormat: Text.PlainText }
}

import QtQuick
import QtQuick.Controls
import Tidewell

// "3 of 12 devices highlighted": the shown devices only.
Label {
    objectName: "deviceListHeader"
    font: KsTheme.headlineMedium
    textFormat: Text.PlainText
    text: headerModel.text

    DeviceListHeaderModel {
        id: headerModel
    }
}

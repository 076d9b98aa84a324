import QtQuick
import QtQuick.Controls

// A raised button 150 px wide, its label as written. Without a press action it is drawn
// disabled and clicks do nothing; its key, when given, is its objectName ("new_scan").
Button {
    property string key: ""
    // A function, or null for none. (QML reserves names starting with "on" for handlers.)
    property var pressAction: null

    objectName: key
    width: 150
    enabled: pressAction !== null
    font.family: KsTheme.labelMedium.family
    font.pixelSize: KsTheme.labelMedium.pixelSize
    font.weight: KsTheme.labelMedium.weight
    font.capitalization: Font.MixedCase
    onClicked: {
        if (pressAction !== null)
            pressAction()
    }
}

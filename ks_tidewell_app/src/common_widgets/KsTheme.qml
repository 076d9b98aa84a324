pragma Singleton
import QtQuick

// The screens' colours and text styles, on top of the Material style's light theme with a blue
// primary and accent.
QtObject {
    readonly property color primaryContainer: "#BBDEFB"
    readonly property color grey100: "#F5F5F5"
    readonly property color green: "#4CAF50"
    readonly property color red: "#F44336"
    readonly property color orange: "#FF9800"
    readonly property color amber: "#FFC107"
    readonly property color grey: "#9E9E9E"
    readonly property color amberAccent: "#FFD740"
    readonly property color blueAccent: "#448AFF"
    readonly property color snackBarBackground: "#323232"

    readonly property string fontFamily: "Noto Sans"
    readonly property string iconFontFamily: "Material Icons"

    readonly property font headlineMedium: Qt.font({ family: fontFamily, pixelSize: 28, weight: Font.Normal })
    readonly property font labelLarge: Qt.font({ family: fontFamily, pixelSize: 14, weight: Font.Medium })
    readonly property font labelMedium: Qt.font({ family: fontFamily, pixelSize: 12, weight: Font.Medium })
    readonly property font bodySmall: Qt.font({ family: fontFamily, pixelSize: 12, weight: Font.Normal })
}

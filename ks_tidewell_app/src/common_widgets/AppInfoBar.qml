import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tidewell

// The thin bar along the bottom of the home screen: the about text at the left, "Send Feedback"
// at the right.
Pane {
    id: appInfoBar
    objectName: "appInfoBar"

    padding: 0
    leftPadding: 16
    rightPadding: 8
    implicitHeight: 40

    AppInfoBarModel {
        id: about
    }

    // A hairline between the tab's content and the bar.
    Rectangle {
        parent: appInfoBar.background
        width: parent.width
        height: 1
        color: "#E0E0E0"
    }

    Component {
        id: feedbackForm
        UserFeedbackWidget {}
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Holds the place while the name and version are still being asked for.
        Item {
            objectName: "aboutTextFiller"
            visible: about.pending
            Layout.preferredWidth: 0
        }
        Label {
            objectName: "aboutText"
            visible: !about.pending
            text: about.aboutText
            textFormat: Text.PlainText
            font: KsTheme.bodySmall
            Layout.alignment: Qt.AlignVCenter
        }
        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "sendFeedbackButton"
            text: "Send Feedback"
            flat: true
            font.capitalization: Font.MixedCase
            Layout.alignment: Qt.AlignVCenter
            onClicked: feedbackForm.createObject(appInfoBar).open()
        }
    }
}

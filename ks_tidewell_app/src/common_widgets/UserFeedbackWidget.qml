import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tidewell

// The feedback form, a modal dialog made anew at each opening and destroyed when it closes.
Dialog {
    id: form
    objectName: "userFeedbackWidget"

    readonly property string mandatory: "Field mandatory"
    readonly property int minimumFeedbackLines: 5
    readonly property int maximumFeedbackLines: 15

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 600
    modal: true
    closePolicy: Popup.CloseOnEscape
    title: "Submit feedback"

    onClosed: destroy()

    UserFeedbackModel {
        id: model
        onStoredEntriesRead: function(name, email) {
            if (name !== undefined)
                nameField.text = name
            if (email !== undefined)
                emailField.text = email
        }
        onSubmitted: form.close()
    }

    function submit() {
        nameError.visible = nameField.text.length === 0
        emailError.visible = emailField.text.length === 0
        if (nameError.visible || emailError.visible)
            return
        model.submit(nameField.text, emailField.text, feedbackField.text)
    }

    header: Label {
        objectName: "submitFeedbackHeading"
        text: form.title
        textFormat: Text.PlainText
        font.pixelSize: 20
        font.weight: Font.Medium
        padding: 24
        bottomPadding: 8
    }

    // The content item itself, so the dialog grows with the feedback field.
    contentItem: GridLayout {
        columns: 2
        columnSpacing: 16
        rowSpacing: 8

        Label {
            text: "Name"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 12
        }
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            TextField {
                id: nameField
                objectName: "nameField"
                placeholderText: "Please state your name"
                selectByMouse: true
                Layout.fillWidth: true
            }
            Label {
                id: nameError
                objectName: "nameError"
                visible: false
                text: form.mandatory
                color: KsTheme.red
                font: KsTheme.bodySmall
            }
        }

        Label {
            text: "Email"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 12
        }
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            TextField {
                id: emailField
                objectName: "emailField"
                placeholderText: "Please add your email"
                selectByMouse: true
                Layout.fillWidth: true
            }
            Label {
                id: emailError
                objectName: "emailError"
                visible: false
                text: form.mandatory
                color: KsTheme.red
                font: KsTheme.bodySmall
            }
        }

        Label {
            text: "Feedback"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 12
        }
        ScrollView {
            id: feedbackScroll
            objectName: "feedbackScroll"
            Layout.fillWidth: true
            // At least five and at most fifteen lines are shown; more scroll.
            Layout.preferredHeight: Math.min(form.maximumFeedbackLines,
                                             Math.max(form.minimumFeedbackLines, feedbackField.lineCount))
                                    * feedbackMetrics.lineSpacing + feedbackField.topPadding + feedbackField.bottomPadding
                                    // Rounding room, so the hint's last line is not cut off.
                                    + 4

            TextArea {
                id: feedbackField
                objectName: "feedbackField"
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                placeholderText: "Please add a few words on the issue you want to report.\n"
                                 + "- What did you want to do?\n"
                                 + "- What happened?\n"
                                 + "- What did you expect?\n"
            }
        }
        FontMetrics {
            id: feedbackMetrics
            font: feedbackField.font
        }
    }

    // Both buttons act themselves, so the box keeps them in this order.
    footer: DialogButtonBox {
        Button {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            font.capitalization: Font.MixedCase
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: form.reject()
        }
        Button {
            objectName: "submitButton"
            text: "Submit"
            flat: true
            font.capitalization: Font.MixedCase
            enabled: !model.sending
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: form.submit()
        }
    }
}

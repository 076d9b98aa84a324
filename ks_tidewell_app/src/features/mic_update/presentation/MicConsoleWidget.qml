import QtQuick
import Tidewell
import QtQuick.Controls
import QtQuick.Layouts

// The service console: a warning with a close cross, the microphone's output as plain text in
// a monospace font, and a command line. Its state lives exactly as long as it is shown.
Item {
    id: consoleWidget
    objectName: "micConsoleWidget"

    implicitWidth: 340
    implicitHeight: 520

    MicConsoleModel {
        id: consoleModel
        objectName: "micConsoleModel"
        onAboutToAppend: consoleWidget.followOutput = !output.takenByUser() && output.atEnd()
        onAppended: (removedFromStart, text) => {
            consoleWidget.showChange(removedFromStart, text)
            if (consoleWidget.followOutput)
                consoleWidget.scrollPending = true
        }
    }
    MicScreenLog {
        id: log
    }

    property bool followOutput: true
    readonly property int textMargin: 4
    property bool scrollPending: false

    // Only the changed ends are laid out again, never the whole text. Nothing here moves the
    // view: it stays where it is, or follows the end after the next frame. The new text goes in
    // before the old goes out, so the content never shrinks below the view's position on the
    // way, which would pull the view back to its start.
    function showChange(removedFromStart, text) {
        outputText.insert(outputText.length, text)
        if (removedFromStart > 0)
            outputText.remove(0, removedFromStart)
    }

    function send(text) {
        if (consoleModel.sendDbgCmd(text))
            input.text = ""
        input.forceActiveFocus()
    }

    // The output has its new height once it is drawn: jump to its end then, without animation.
    Connections {
        target: consoleWidget.Window.window
        enabled: consoleWidget.scrollPending
        function onFrameSwapped() {
            consoleWidget.scrollPending = false
            // The reader may have started to scroll since the text came: the view is theirs.
            if (!output.takenByUser())
                output.toEnd()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 4

            Label {
                objectName: "consoleWarningText"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBottom
                color: KsTheme.red
                font.bold: true
                wrapMode: Text.Wrap
                text: "OBS!: The primary purpose of this console is to assist Dorvane/Kestrin-trained technicians in debugging the Zestra! and Kolpa! microphones. It is strongly recommended to use this console only under the direction of Dorvane/Kestrin."
            }
            MicGlyphButton {
                objectName: "consoleCloseButton"
                Layout.alignment: Qt.AlignBottom
                glyph: "\ue5cd"
                tip: "Close console"
                onClicked: {
                    log.config("Console close button pressed")
                    consoleModel.close()
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            border.color: KsTheme.grey
            border.width: 1
            color: "white"

            ScrollView {
                id: output
                objectName: "consoleScroll"
                anchors.fill: parent
                anchors.margins: 1
                ScrollBar.vertical.policy: ScrollBar.AlwaysOn
                // Lines wrap, so nothing scrolls sideways; a hidden sideways bar would still
                // take the presses on the bottom of the vertical one.
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                // A wheel or a flick moving the view, or the bar held.
                function takenByUser() {
                    return output.contentItem.moving || output.ScrollBar.vertical.pressed
                }
                function atEnd() {
                    const flick = output.contentItem
                    return flick.contentY + flick.height >= flick.contentHeight - 1
                }
                function toEnd() {
                    const flick = output.contentItem
                    flick.contentY = Math.max(0, flick.contentHeight - flick.height)
                }

                contentWidth: availableWidth
                contentHeight: outputText.implicitHeight

                // Held in an item of its own: a text area that is the scroll view's own content
                // scrolls the view to its caret at every change of the text, which would throw a
                // reader who scrolled up back to wherever the caret is.
                Item {
                    width: output.availableWidth
                    height: outputText.implicitHeight

                    TextArea {
                        id: outputText
                        objectName: "consoleOutput"
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        // At word boundaries; inside a word only when it is longer than a line.
                        wrapMode: TextEdit.Wrap
                        font.family: "Roboto Mono"
                        font.pixelSize: 14
                        background: null
                        // The bar is drawn over the view's content: lines wrap before it, clear of
                        // the frame on the left.
                        leftPadding: consoleWidget.textMargin
                        rightPadding: output.ScrollBar.vertical.width + consoleWidget.textMargin
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            UserEntryWidget {
                id: input
                objectName: "consoleInput"
                Layout.fillWidth: true
                submitAction: function (text) {
                    log.config("Console cmd submitted by keypress (enter)")
                    consoleWidget.send(text)
                }
            }
            Button {
                objectName: "consoleSendButton"
                text: "Send"
                font.capitalization: Font.MixedCase
                onClicked: {
                    log.config("Console cmd submitted by button")
                    consoleWidget.send(input.text)
                }
            }
        }
    }
}

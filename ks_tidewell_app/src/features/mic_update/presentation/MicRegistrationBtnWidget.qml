import QtQuick
import Tidewell
import QtQuick.Controls

// "Start Registration" / "Stop Registration": sends the register command; the label follows
// the microphone's replies only.
Button {
    objectName: "registrationButton"

    text: registration.registering ? "Stop Registration" : "Start Registration"
    font.capitalization: Font.MixedCase

    MicRegistrationModel {
        id: registration
    }

    onClicked: registration.toggle()
}

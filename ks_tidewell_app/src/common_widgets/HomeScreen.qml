import QtQuick
import QtQuick.Controls
import Tidewell

Page {
    objectName: "homeScreen"

    // While a scan, a refresh, a firmware update or a configuration run goes on, the tabs cannot
    // be switched.
    readonly property bool busy: discoveryState.loading || firmwareState.loading || configurationState.loading

    DiscoveryControllerState {
        id: discoveryState
    }
    FirmwareSelectionControllerState {
        id: firmwareState
    }
    ConfigurationControllerState {
        id: configurationState
    }

    header: TabBar {
        id: tabBar
        objectName: "homeTabBar"
        enabled: !busy
        opacity: busy ? 0.5 : 1

        TabButton {
            objectName: "networkDevicesTabButton"
            text: "Network Devices"
            icon.source: "qrc:/assets/icons/lan.png"
            display: AbstractButton.TextUnderIcon
            // Material 2 shouts tab labels in capitals; the labels are shown as written.
            font.capitalization: Font.MixedCase
        }
        TabButton {
            objectName: "microphonesTabButton"
            text: "Microphones"
            icon.source: "qrc:/assets/icons/microphone.png"
            display: AbstractButton.TextUnderIcon
            font.capitalization: Font.MixedCase
        }
    }

    // Under both tabs.
    footer: AppInfoBar {}

    // Only the shown tab has content: leaving a tab discards what it built.
    Loader {
        objectName: "homeTabView"
        anchors.fill: parent
        sourceComponent: tabBar.currentIndex === 0 ? networkDevicesTab : microphonesTab
    }

    Component {
        id: networkDevicesTab
        NetworkDevicesWidget {
            objectName: "networkDevicesTab"
        }
    }
    Component {
        id: microphonesTab
        Item {
            objectName: "microphonesTab"
            MicLoaderWidget {
                anchors.fill: parent
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Tidewell

// The stored schools, one row each, in the order the store delivers them.
Item {
    objectName: "schoolListWidget"

    SchoolListModel {
        id: listModel
    }
    // A scan clears and sweeps its schools again: no school may go meanwhile.
    DiscoveryControllerState {
        id: discoveryState
    }

    ListView {
        objectName: "schoolListView"
        anchors.fill: parent
        clip: true
        model: listModel.schools
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: SchoolWidget {
            required property var modelData

            width: ListView.view.width
            school: modelData
            schoolList: listModel
            deleteEnabled: !listModel.loading && !discoveryState.loading
        }
    }

    BodyText {
        objectName: "noSchoolsText"
        anchors.centerIn: parent
        visible: listModel.schools.length === 0
        text: "No schools defined"
    }
}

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
        id: schoolListView
        objectName: "schoolListView"
        anchors.fill: parent
        clip: true
        model: listModel.rows
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: SchoolWidget {
            width: ListView.view.width
            schoolList: listModel
            deleteEnabled: !listModel.loading && !discoveryState.loading
        }
    }

    BodyText {
        objectName: "noSchoolsText"
        anchors.centerIn: parent
        visible: schoolListView.count === 0
        text: "No schools defined"
    }
}

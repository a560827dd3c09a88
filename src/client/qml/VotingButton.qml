import QtQuick
import QtQuick.Controls
import QARN 1.0

// A vote: outlined in its colour, filled while the mouse is over it or while locked.
Item {
    id: voteButton

    property bool good: true
    property bool lockState: false
    property bool highlighted: false
    readonly property color voteColor: good ? "#81b000" : "#d0413f"

    signal clicked()

    function reset() {
        lockState = false
        highlighted = false
    }

    width: 150
    height: 40

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: voteButton.highlighted ? voteButton.voteColor : "transparent"
        border.color: voteButton.voteColor
        border.width: 1
    }

    Row {
        anchors.centerIn: parent
        spacing: 8

        Label {
            anchors.verticalCenter: parent.verticalCenter
            font.family: FontFactory.awesomeSolid.name
            font.pixelSize: 14
            color: voteButton.highlighted ? "white" : voteButton.voteColor
            text: FontFactory.icon(voteButton.good ? "thumbs-up" : "thumbs-down")
        }
        Label {
            objectName: "btnVoteGood"
            anchors.verticalCenter: parent.verticalCenter
            font.family: UI.fontFamily
            font.pixelSize: 14
            color: voteButton.highlighted ? "white" : voteButton.voteColor
            text: voteButton.good ? qsTr("Good") : qsTr("Bad")
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: if (!voteButton.lockState) voteButton.highlighted = true
        onExited: if (!voteButton.lockState) voteButton.highlighted = false
        onClicked: voteButton.clicked()
    }
}

import QtQuick
import QtQuick.Controls

Label {
    signal clicked()
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: parent.clicked() }
}

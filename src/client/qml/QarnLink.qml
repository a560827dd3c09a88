import QtQuick
import QtQuick.Controls

Label {
    signal clicked()
    MouseArea { anchors.fill: parent; onClicked: parent.clicked() }
}

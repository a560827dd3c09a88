import QtQuick
import QtQuick.Controls

Label {
    signal clicked()
    text: "\u274C"
    MouseArea { anchors.fill: parent; onClicked: parent.clicked() }
}

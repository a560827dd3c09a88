import QtQuick
import QtQuick.Controls
import QARN 1.0

// The close mark of a popup, at its parent's top right. The icon font's "times": no font here
// has a glyph for the cross character, and a colour emoji would ignore these colours.
Label {
    id: close

    signal clicked

    anchors.top: parent ? parent.top : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.topMargin: 10
    anchors.rightMargin: 10
    text: FontFactory.icon("times")
    font.family: FontFactory.awesomeSolid.name
    font.pixelSize: 16
    color: mouse.containsMouse ? "black" : "#cdcdcd"

    MouseArea {
        id: mouse
        anchors.fill: parent
        anchors.margins: -4
        hoverEnabled: true
        onClicked: close.clicked()
    }
}

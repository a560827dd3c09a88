import QtQuick
import QtQuick.Controls

Label {
    id: label
    property bool linkEnabled: true
    property bool underLineFontOnHover: true
    signal clicked()

    MouseArea {
        anchors.fill: parent
        enabled: label.linkEnabled
        onClicked: label.clicked()
    }
}

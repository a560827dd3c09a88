import QtQuick
import QtQuick.Controls

Switch {
    id: control
    property alias objName: toggleArea.objectName
    signal manualChange()
    MouseArea { id: toggleArea; anchors.fill: parent; onClicked: { control.toggle(); control.manualChange() } }
}

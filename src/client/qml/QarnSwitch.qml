import QtQuick
import QtQuick.Controls

// Stand-in: a click on the mouse area toggles and emits manualChange().
Switch {
    id: control
    signal manualChange()
    property alias objName: clickArea.objectName
    MouseArea {
        id: clickArea
        anchors.fill: parent
        enabled: control.enabled
        onClicked: { control.toggle(); control.manualChange() }
    }
}

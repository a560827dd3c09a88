import QtQuick
import QtQuick.Controls
import QARN 1.0

// The on/off switch. A mouse area over it does the toggling, so a click by hand (or by the
// automation channel, which clicks that area by its name) is told apart by manualChange().
Switch {
    id: control

    property string objName: ""

    signal manualChange

    function _toggleByHand() {
        if (!enabled)
            return
        toggle()
        toggled()
        manualChange()
    }

    implicitWidth: text === "" ? 30 : 30 + spacing + implicitContentWidth
    implicitHeight: 17
    padding: 0
    spacing: 8

    indicator: Rectangle {
        x: control.leftPadding
        y: (control.height - height) / 2
        implicitWidth: 30
        implicitHeight: 17
        radius: height / 2
        color: control.checked ? (control.enabled ? UI.switchCheckedColor : "#ebc787") : UI.switchColor

        Rectangle {
            width: 13
            height: 13
            radius: width / 2
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: control.checked ? UI.switchIndicatorCheckedColor : UI.switchIndicatorColor
        }
    }

    contentItem: QarnLabel {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        visible: text !== ""
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    MouseArea {
        objectName: control.objName
        anchors.fill: parent
        onClicked: control._toggleByHand()
    }

    Keys.onSpacePressed: event => {
        if (!event.isAutoRepeat)
            _toggleByHand()
    }
    Keys.onReleased: event => {
        // The switch's own handling would toggle a second time on release.
        if (event.key === Qt.Key_Space)
            event.accepted = true
    }
    onVisibleChanged: if (!visible)
                          focus = false
}

import QtQuick
import QtQuick.Controls
import QARN 1.0

// Six dots turning on a circle; the turning stops whenever the indicator is not running or not
// visible, so a hidden one costs nothing.
BusyIndicator {
    id: control

    property color indicatorColor: UI.busyIndicatorColor

    implicitWidth: 32
    implicitHeight: 32
    padding: 0

    contentItem: Item {
        id: wheel

        readonly property bool turning: control.running && control.visible

        opacity: control.running ? 1 : 0
        Behavior on opacity {
            OpacityAnimator {
                duration: 250
            }
        }

        Repeater {
            model: 6
            Rectangle {
                required property int index
                readonly property real angle: index * Math.PI / 3
                readonly property real orbit: (Math.min(wheel.width, wheel.height) - width) / 2
                width: 4
                height: 4
                radius: 2
                color: control.indicatorColor
                x: wheel.width / 2 + orbit * Math.cos(angle) - width / 2
                y: wheel.height / 2 + orbit * Math.sin(angle) - height / 2
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1250
            loops: Animation.Infinite
            running: wheel.turning
        }
    }
}

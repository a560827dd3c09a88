import QtQuick
import QtQuick.Controls
import QARN 1.0

// A progress bar that walks towards realValue at 2 points a second and drops to a lower target
// or to 0 at once.
ProgressBar {
    id: control

    property real realValue: 0
    property real _step: 0
    // The walk's timer, reachable for tests that drive the ticks themselves.
    property alias _timer: timer

    from: 0
    to: 100
    implicitHeight: 12
    implicitWidth: 200

    function _tick() {
        const next = value + _step
        // The tolerance keeps float sums of 0.04 from needing one tick more than the distance.
        if (next >= realValue - 1e-9)
            value = realValue
        else
            value = next
        if (value === realValue)
            timer.stop()
    }

    onRealValueChanged: {
        if (realValue === 0) {
            timer.stop()
            value = 0
            return
        }
        const distance = realValue - value
        // Ticks run at 50 a second; doubled, that is 2 points a second whatever the distance.
        _step = distance === 0 ? 0 : distance / (distance * 50) * 2
        if (_step === 0)
            timer.stop()
        else
            timer.start()
    }

    Timer {
        id: timer
        interval: 20
        repeat: true
        onTriggered: control._tick()
    }

    background: Rectangle {
        implicitHeight: 12
        radius: 6
        color: "#f5f5f5"
        border.color: "#f0f0f0"
    }

    contentItem: Item {
        implicitHeight: 12
        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 6
            color: "#2572b4"
            border.color: "#1e609a"
            visible: control.value > control.from
        }
    }
}

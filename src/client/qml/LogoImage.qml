import QtQuick
import QARN 1.0

// The product logo; it can turn while something is under way.
Image {
    id: logo

    property bool bigImage: true
    property bool _rotating: false

    function startRotation() {
        rotation = 0
        _rotating = true
    }

    function stopRotation() {
        _rotating = false
        rotation = 0
    }

    source: "qrc:/resources/img/logo.png"
    width: bigImage ? 120 : 94
    height: width
    sourceSize.width: width
    sourceSize.height: height
    fillMode: Image.PreserveAspectFit
    smooth: true

    // Only while shown: a hidden logo that keeps turning costs CPU for the whole run.
    Timer {
        interval: 20
        repeat: true
        running: logo._rotating && logo.visible
        onTriggered: logo.rotation = (logo.rotation + 1) % 360
    }
}

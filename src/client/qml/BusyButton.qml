import QtQuick
import QtQuick.Controls
import QARN 1.0

// A main button that can show it is working: a busy indicator just left of its centred text.
QarnButton {
    id: control

    property bool busy: false

    QarnBusyIndicator {
        height: control.textItem.contentHeight
        width: height
        x: control.leftPadding + (control.availableWidth - control.textItem.contentWidth) / 2 - width - 6
        y: (control.height - height) / 2
        running: control.busy
        visible: control.busy
    }
}

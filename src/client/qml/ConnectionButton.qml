import QtQuick
import QtQuick.Controls
import QARN 1.0

// The Connect button, with a busy indicator left of its text while it waits.
Button {
    id: control

    property bool busy: false

    implicitWidth: 215
    implicitHeight: 40

    contentItem: Item {
        Text {
            id: label
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * (indicator.width + 6))
            text: control.text
            font.family: UI.fontFamily
            font.pixelSize: 14
            color: UI.connectionButtonTextColor
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
        }
        QarnBusyIndicator {
            id: indicator
            height: label.contentHeight
            width: height
            anchors.right: label.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            indicatorColor: UI.busyIndicatorColor
            running: control.busy
            visible: control.busy
        }
    }

    background: Rectangle {
        radius: 6
        color: control.hovered ? UI.connectionButtonHoverColor : UI.connectionButtonColor
    }

    onVisibleChanged: if (!visible)
                          focus = false
}

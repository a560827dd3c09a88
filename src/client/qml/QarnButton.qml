import QtQuick
import QtQuick.Controls
import QARN 1.0

// The main button: white text on the button colour, a hand cursor while it can be pressed.
Button {
    id: control

    property int minimumWidth: 140
    property alias textItem: label
    // After a click the arrow comes back until the pointer leaves and returns: the click often
    // disables or replaces the button under it.
    property bool _arrowAfterClick: false

    implicitWidth: Math.max(minimumWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: UI.widgetHeight
    leftPadding: 12
    rightPadding: 12

    contentItem: Text {
        id: label
        text: control.text
        font.family: UI.fontFamily
        font.pixelSize: 14
        color: UI.baseButtonTextColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitHeight: UI.widgetHeight
        radius: UI.widgetRadius
        color: control.enabled ? UI.baseButtonColor : UI.widgetDisabledColor
    }

    HoverHandler {
        id: hover
        enabled: control.enabled
        cursorShape: control._arrowAfterClick ? Qt.ArrowCursor : Qt.PointingHandCursor
        onHoveredChanged: if (!hovered)
                              control._arrowAfterClick = false
    }

    onClicked: _arrowAfterClick = true
    onVisibleChanged: if (!visible)
                          focus = false
}

import QtQuick
import QtQuick.Controls
import QARN 1.0

// The outlined button: filled with the footer button colour on hover.
QarnButton {
    id: control

    // A colour for the outline; unset, the theme's border colour.
    property var featuredBorderColor: undefined

    textItem.color: hovered ? UI.textAreaColor : UI.footerButtonColor

    background: Rectangle {
        implicitHeight: UI.widgetHeight
        radius: UI.widgetRadius
        color: control.hovered ? UI.footerButtonColor : "transparent"
        border.width: 1
        border.color: control.featuredBorderColor !== undefined ? control.featuredBorderColor : UI.borderColor
    }
}

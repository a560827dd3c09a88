import QtQuick
import QtQuick.Controls
import QARN 1.0

// The small outlined button of a page's foot, its text in the medium font.
QarnButtonSecondary {
    id: control

    property bool fontBold: UI.boldFont

    minimumWidth: 120
    implicitWidth: 120
    implicitHeight: 34
    textItem.font.family: UI.boldFontFamily
    textItem.font.bold: fontBold
    textItem.font.weight: Font.DemiBold

    background: Rectangle {
        implicitHeight: 34
        radius: 3
        color: control.hovered ? UI.footerButtonColor : "transparent"
        border.width: 1
        border.color: control.featuredBorderColor !== undefined ? control.featuredBorderColor : UI.borderColor
    }
}

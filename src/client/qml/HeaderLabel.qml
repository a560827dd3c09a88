import QtQuick
import QtQuick.Controls
import QARN 1.0

// A page title on a band as wide as its parent, drawn above its siblings.
Rectangle {
    id: header

    property alias text: label.text
    property bool vertCenter: true

    width: parent ? parent.width : label.implicitWidth
    height: label.height * 2
    color: UI.backgroundColor
    z: 1

    Label {
        id: label
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: header.vertCenter ? parent.verticalCenter : undefined
        width: Math.min(implicitWidth, header.width)
        elide: Text.ElideRight
        font.family: UI.boldFontFamily
        font.bold: UI.boldFont
        font.weight: Font.DemiBold
        font.pixelSize: 18
        color: UI.headerTextColor
    }
}

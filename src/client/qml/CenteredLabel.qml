import QtQuick
import QtQuick.Controls
import QARN 1.0

// A centred, word-wrapped text of at most three lines that passes its links on.
Item {
    id: root

    property alias label: label
    property alias text: label.text
    property alias textFormat: label.textFormat
    property alias font: label.font
    property alias linkColor: label.linkColor
    readonly property alias hoveredLink: label.hoveredLink

    signal linkActivated(string link)

    width: parent ? parent.width : label.implicitWidth
    height: label.height + label.font.pixelSize

    Label {
        id: label
        anchors.centerIn: parent
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        maximumLineCount: 3
        elide: Text.ElideRight
        font.family: UI.fontFamily
        font.pixelSize: UI.fontSize
        color: UI.defaultFontColor
        linkColor: UI.linkColor
        onLinkActivated: link => root.linkActivated(link)

        HoverHandler {
            enabled: label.hoveredLink !== ""
            cursorShape: Qt.PointingHandCursor
        }
    }
}

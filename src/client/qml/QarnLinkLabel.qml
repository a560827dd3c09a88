import QtQuick
import QARN 1.0

// A text that acts as a link: hand cursor, optional underline on hover, clicked() on a click.
QarnLabel {
    id: link

    property bool linkEnabled: true
    property bool underLineFontOnHover: false

    signal clicked

    font.underline: linkEnabled && underLineFontOnHover && mouse.containsMouse

    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: link.linkEnabled
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }
}

import QtQuick
import QtQuick.Controls
import QARN 1.0

// One tab of the tab bar: its label, bold while selected; a click emits clicked.
Item {
    id: tab

    property alias text: label.text
    property bool selected: false
    signal clicked(var mouse)

    implicitWidth: label.implicitWidth + 20
    clip: true

    Text {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: UI.tabItemTextColor
        font.family: UI.fontFamily
        font.pixelSize: 14
        font.bold: tab.selected
    }

    Rectangle {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(label.paintedWidth, parent.width - 8)
        height: 3
        color: UI.tabItemTextColor
        visible: tab.selected
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: (mouse) => tab.clicked(mouse)
    }
}

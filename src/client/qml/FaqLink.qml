import QtQuick
import QtQuick.Controls
import QARN 1.0

// The round help mark: opens its help address.
Rectangle {
    id: faq

    property string url: ""

    width: 16
    height: 16
    radius: width / 2
    color: "#4cbeca"

    Label {
        anchors.centerIn: parent
        text: "?"
        color: "white"
        font.family: UI.boldFontFamily
        font.bold: UI.boldFont
        font.weight: Font.DemiBold
        font.pixelSize: 11
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: qmlApp.openUrl(faq.url)
    }
}

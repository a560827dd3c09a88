import QtQuick
import QtQuick.Controls
import QARN 1.0

// One indicator of the status strip: a dot (or a busy indicator), the name, and the status below.
Item {
    id: item

    readonly property color warningColor: "#f4c92d"
    readonly property color goodColor: "#b9de64"
    readonly property color unknownColor: "#859cb3"

    property string name: ""
    property var statusTexts: []
    property int statusIndex: 0
    property bool warningState: false
    property bool checkingState: false
    property bool linkEnabled: false
    property color dotColor: warningState ? warningColor : statusIndex === 0 ? unknownColor : goodColor
    property color statusColor: UI.defaultFontColor
    property alias statusObjectName: statusLabel.objectName
    readonly property string statusText: statusIndex >= 0 && statusIndex < statusTexts.length
                                         ? statusTexts[statusIndex] : ""

    signal clicked()

    // The name cell is 120 pixels where the strip has room, narrower in a 500-pixel window.
    readonly property int cellWidth: Math.max(0, Math.min(120, width - marker.width - 6))

    implicitWidth: 14 + 6 + 120
    implicitHeight: 40

    Item {
        id: marker
        width: 14
        height: 14
        anchors.top: parent.top
        anchors.topMargin: 2

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: item.dotColor
            visible: !item.checkingState
        }
        QarnBusyIndicator {
            anchors.centerIn: parent
            width: 18
            height: 18
            visible: item.checkingState
            running: visible
        }
    }

    Column {
        anchors.left: marker.right
        anchors.leftMargin: 6
        width: item.cellWidth

        QarnLabel {
            width: item.cellWidth
            elide: Text.ElideRight
            font.pixelSize: 13
            font.family: UI.boldFontFamily
            font.bold: UI.boldFont
            font.weight: Font.DemiBold
            text: item.name
        }
        QarnLinkLabel {
            id: statusLabel
            width: item.cellWidth
            elide: Text.ElideRight
            font.pixelSize: 11
            font.family: UI.fontFamily
            color: item.statusColor
            linkEnabled: item.linkEnabled
            underLineFontOnHover: true
            text: item.statusText
            onClicked: item.clicked()
        }
    }
}

import QtQuick
import QtQuick.Controls
import QARN 1.0

// Received and sent figures, each after its arrow.
Item {
    id: dataRow

    property alias receivedObjectName: received.objectName
    property alias sentObjectName: sent.objectName
    property alias receivedText: received.text
    property alias sentText: sent.text
    // The root's connection state, bound by the page that shows the row.
    property int vpnState: -1

    signal connectedToVpn()
    signal disconnectedFromVpn()
    signal currentSpeed(var downSpeed, var upSpeed)

    readonly property string _icons: FontFactory.awesomeSolid.name

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    width: parent ? parent.width : implicitWidth
    height: implicitHeight

    function setData(down, up) {
        received.text = down
        sent.text = up
    }

    onVpnStateChanged: {
        if (vpnState === QarnTypes.Connected)
            connectedToVpn()
        else if (vpnState === QarnTypes.Stopped)
            disconnectedFromVpn()
    }

    Connections {
        target: typeof statistic !== "undefined" ? statistic : null
        ignoreUnknownSignals: true
        function onCurrentSpeed(downSpeed, upSpeed) { dataRow.currentSpeed(downSpeed, upSpeed) }
    }

    Row {
        id: row
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 5
        QarnLabel {
            font.family: dataRow._icons
            font.pixelSize: UI.fontSize
            color: "#81b000"
            text: FontFactory.icon("arrow-down")
        }
        QarnLabel {
            id: received
            font.pixelSize: UI.fontSize
            color: "#81b000"
            text: "0.0 " + qsTr("MB")
        }
        Item { width: 10; height: 1 }
        QarnLabel {
            font.family: dataRow._icons
            font.pixelSize: UI.fontSize
            color: "#4d9cdc"
            text: FontFactory.icon("arrow-up")
        }
        QarnLabel {
            id: sent
            font.pixelSize: UI.fontSize
            color: "#4d9cdc"
            text: "0.0 " + qsTr("MB")
        }
    }
}

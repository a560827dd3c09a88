import QtQuick
import QtQuick.Controls
import QARN 1.0

// The connected page: live speed, the server and addresses, Disconnect and Reconnect.
Item {
    id: page

    property bool multihopMode: false
    property int vpnState: typeof mainWindow !== "undefined" && mainWindow.vpnState !== undefined
                           ? mainWindow.vpnState : QarnTypes.Stopped
    // The selected tab of the window (0 is this tab); set by the root document.
    property int selectedTab: 0
    readonly property bool chartLive: !qmlApp.minimized && selectedTab === 0
                                      && vpnState !== QarnTypes.Stopped
    readonly property var chart: chartLoader.item

    signal disconnectFromVpnClicked()
    signal reconnectToVpnClicked()

    function _resetSpeed() {
        speedDown.text = statistic.toMbitPerSec(0)
        speedUp.text = statistic.toMbitPerSec(0)
    }

    onVisibleChanged: {
        if (visible)
            chartLoader.active = true
    }
    property bool _completed: false
    onVpnStateChanged: {
        // The first value of the binding is no change of state.
        if (!_completed)
            return
        if (vpnState === QarnTypes.Connected) {
            qmlApp.startCounterTimer(false)
            _resetSpeed()
        } else if (vpnState === QarnTypes.Stopped) {
            qmlApp.stopCounterTimer()
            _resetSpeed()
        }
    }
    Component.onCompleted: {
        _completed = true
        _resetSpeed()
        if (visible)
            chartLoader.active = true
    }

    Connections {
        target: statistic
        function onCurrentSpeed(downSpeed, upSpeed) {
            speedDown.text = statistic.toMbitPerSec(downSpeed)
            speedUp.text = statistic.toMbitPerSec(upSpeed)
            if (!page.chart)
                return
            var speed = statistic.latest10MinSpeed
            page.chart.updateData(speed["input"], speed["output"])
            if (page.chartLive)
                page.chart.updateChart()
        }
    }

    Row {
        id: speedRow
        anchors.top: parent.top
        anchors.topMargin: 35
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 5

        QarnLabel {
            font.family: FontFactory.awesomeSolid.name
            color: "#81b000"
            text: FontFactory.icon("arrow-down")
        }
        QarnLabel {
            id: speedDown
            objectName: "textSpeedDown"
            color: "#81b000"
        }
        Item { width: 10; height: 1 }
        QarnLabel {
            font.family: FontFactory.awesomeSolid.name
            color: "#4d9cdc"
            text: FontFactory.icon("arrow-up")
        }
        QarnLabel {
            id: speedUp
            objectName: "textSpeedUp"
            color: "#4d9cdc"
        }
    }

    Loader {
        id: chartLoader
        objectName: "panelSpeedChart"
        anchors.top: speedRow.bottom
        anchors.topMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        width: 450
        height: 315
        active: false
        sourceComponent: CanvasChart {
            chartOptions: ({ chartId: "vpnconnection", scaleSteps: 5 })
            dataLength: 600
            scaleRatio: 125000
        }
    }

    Rectangle {
        id: footer
        anchors.bottom: parent.bottom
        width: parent.width
        height: 110
        color: UI.footerColor

        Row {
            anchors.fill: parent
            anchors.leftMargin: 15
            anchors.rightMargin: 15

            Item {
                width: 80
                height: parent.height

                Image {
                    objectName: "imageServerFlag"
                    anchors.centerIn: parent
                    width: 60
                    height: 60
                    sourceSize.width: 60
                    sourceSize.height: 60
                    fillMode: Image.PreserveAspectFit
                    source: qmlApp.countryFlagSource
                }
            }

            Column {
                id: info
                width: parent.width - 80 - buttons.width - 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                QarnLabel {
                    objectName: "textServerName"
                    width: info.width
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    font.family: UI.boldFontFamily
                    font.bold: UI.boldFont
                    font.weight: Font.DemiBold
                    text: qmlApp.serverName + " (" + qmlApp.protocolName + ")"
                }
                QarnLabel {
                    objectName: "textAddonLine"
                    width: info.width
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    text: page.multihopMode
                          ? qmlApp.addonName + " " + qsTr("via") + " " + qmlApp.entryServerName
                          : qmlApp.addonName + " | " + qmlApp.counterTimer
                }
                QarnBusyIndicator {
                    width: 20
                    height: 20
                    visible: !ipv4Line.visible
                    running: visible && page.visible
                }
                QarnLabel {
                    id: ipv4Line
                    objectName: "textIpv4"
                    width: info.width
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    visible: qmlApp.ipv4 !== "" || qmlApp.maintenanceMode
                    text: page.multihopMode ? qmlApp.ipv4 + "  |  " + qmlApp.counterTimer : qmlApp.ipv4
                }
                QarnLabel {
                    objectName: "textIpv6"
                    width: info.width
                    elide: Text.ElideMiddle
                    font.pixelSize: 13
                    visible: qmlApp.ipv6 !== "" && !qmlApp.maintenanceMode
                    text: qmlApp.ipv6
                }
            }

            Item { width: 10; height: 1 }

            Column {
                id: buttons
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10

                FooterButton {
                    objectName: "btnDisconnect"
                    width: 120
                    height: 34
                    text: qsTr("Disconnect")
                    onClicked: page.disconnectFromVpnClicked()
                }
                FooterButton {
                    objectName: "btnReconnect"
                    width: 120
                    height: 34
                    text: qsTr("Reconnect")
                    onClicked: page.reconnectToVpnClicked()
                }
            }
        }
    }
}

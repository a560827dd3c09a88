import QtQuick
import QtQuick.Controls
import QARN 1.0
import "ChartsData.js" as ChartsData

// The connected page: live speed, the server and addresses, Disconnect and Reconnect.
Item {
    id: page

    property bool multihopMode: false
    property int vpnState: typeof mainWindow !== "undefined" && mainWindow.vpnState !== undefined
                           ? mainWindow.vpnState : QarnTypes.Stopped
    // The selected tab of the window (0 is this tab): the root document's tab bar.
    property int selectedTab: typeof tabWidget !== "undefined" && tabWidget.selectedIndex !== undefined
                              ? tabWidget.selectedIndex : 0
    readonly property bool chartLive: !qmlApp.minimized && selectedTab === 0
                                      && vpnState !== QarnTypes.Stopped
    readonly property var chart: chartLoader.item

    signal disconnectFromVpnClicked()
    signal reconnectToVpnClicked()

    function _resetSpeed() {
        speedRow.setData(statistic.toMbitPerSec(0), statistic.toMbitPerSec(0))
    }

    function _showSpeed(downSpeed, upSpeed) {
        speedRow.setData(statistic.toMbitPerSec(downSpeed), statistic.toMbitPerSec(upSpeed))
        if (!chart)
            return
        var speed = statistic.latest10MinSpeed
        chart.updateData(speed["input"], speed["output"])
        if (chartLive)
            chart.updateChart()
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
        if (vpnState === QarnTypes.Connected)
            qmlApp.startCounterTimer(false)
        else if (vpnState === QarnTypes.Stopped)
            qmlApp.stopCounterTimer()
    }
    Component.onCompleted: {
        _completed = true
        _resetSpeed()
        if (visible)
            chartLoader.active = true
    }

    StatisticsDataRow {
        id: speedRow
        anchors.top: parent.top
        anchors.topMargin: 35
        width: parent.width
        receivedObjectName: "textSpeedDown"
        sentObjectName: "textSpeedUp"
        vpnState: page.vpnState
        onConnectedToVpn: page._resetSpeed()
        onDisconnectedFromVpn: page._resetSpeed()
        onCurrentSpeed: function (downSpeed, upSpeed) { page._showSpeed(downSpeed, upSpeed) }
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
            objectName: "chartSpeed"
            chartOptions: ChartsData.chartOptions("vpnconnection")
            chartData: ChartsData.chartData("vpnconnection")
            dataLength: ChartsData.defaults.datasetThreeLength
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
                    objectName: "panelServerFlag"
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

import QtQuick
import QtQuick.Controls
import QARN 1.0
import "settings"

// The header and the one view of the chosen sidebar entry.
Item {
    id: body

    property int currentView: 1
    property string headerText: qsTr("General")
    property var dnsPopup: null

    signal logout()
    signal wgRegenerationClick()

    property alias generalView: generalView
    property alias protocolView: protocolView
    property alias openVpnView: openVpnView
    property alias wireguardView: wireguardView
    property alias parametersView: parametersView
    property alias accountView: accountView

    HeaderLabel {
        id: header
        objectName: "textSettingsHeader"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        text: body.headerText
    }

    Flickable {
        id: flick
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: UI.pageOffset
        anchors.rightMargin: UI.pageOffset
        contentHeight: views.height + 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Item {
            id: views
            width: flick.width
            height: childrenRect.height

            GeneralSettingsView {
                id: generalView
                width: parent.width
                visible: body.currentView === 1
            }

            AccountSettingsView {
                id: accountView
                width: parent.width
                visible: body.currentView === 2
                onLogout: body.logout()
            }

            Column {
                width: parent.width
                visible: body.currentView === 3
                spacing: 10
                ProtocolSettingsListView {
                    id: protocolView
                    width: parent.width
                }
                ConnectionSettingsView {
                    id: openVpnView
                    width: parent.width
                    visible: !clientSettings.wireguardUse
                }
                WireguardSettingsView {
                    id: wireguardView
                    width: parent.width
                    visible: clientSettings.wireguardUse
                    onWgRegenerationClick: body.wgRegenerationClick()
                }
            }

            ConnectionParametersSettingsMainView {
                id: parametersView
                width: parent.width
                visible: body.currentView === 4
                dnsPopup: body.dnsPopup
                killSwitchModel: [
                    { textDescription: qsTr("Disable killswitch") },
                    { textDescription: qsTr("Enable killswitch while app is running") },
                    { textDescription: qsTr("Activate killswitch on system boot") },
                ]
                dnsChoiceModel: [
                    { textDescription: qsTr("Default QARN DNS") },
                    { textDescription: qsTr("Adblock DNS") },
                    { textDescription: qsTr("Custom DNS") },
                ]
            }
        }
    }
}

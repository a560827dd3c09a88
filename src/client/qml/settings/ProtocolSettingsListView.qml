import QtQuick
import QtQuick.Controls
import "../"

// WireGuard or OpenVPN: two switches that behave as one choice.
SettingsListView {
    id: protocols

    function _show() {
        setSwitch(0, clientSettings.wireguardUse)
        setSwitch(1, !clientSettings.wireguardUse)
    }

    onChecked: function(uid, enable) {
        clientSettings.wireguardUse = uid === 0 ? enable : !enable
        _show()
    }

    Connections {
        target: clientSettings
        function onTmpOpenVPNUseChanged() {
            if (clientSettings.tmpOpenVPNUse)
                protocols._show()
        }
    }

    Component.onCompleted: {
        rows = [
            { uid: 0, name: qsTr("Connect using WireGuard"), activated: clientSettings.wireguardUse,
              faqUrl: qmlApp.localizedUrl("useWireguard"), testObjectName: "cbWireguard" },
            { uid: 1, name: qsTr("Connect using OpenVPN"), activated: !clientSettings.wireguardUse,
              faqUrl: qmlApp.localizedUrl("useOpenVPN"), testObjectName: "cbOpenVPN" },
        ]
    }
}

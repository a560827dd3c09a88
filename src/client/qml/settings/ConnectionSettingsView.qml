import QtQuick
import QtQuick.Controls
import QARN 1.0
import "../"

// The OpenVPN connection switches; rebuilt whenever the recommended-suite switch changes.
SettingsListView {
    id: openvpn

    function _build() {
        rows = [
            { uid: 0, name: qsTr("Connect using TCP 443"), activated: clientSettings.tcp,
              faqUrl: qmlApp.localizedUrl("tcp"), testObjectName: "cbUseTCP" },
            { uid: 1, name: qsTr("Activate compression"), activated: qmlApp.settingsCompression,
              faqUrl: qmlApp.localizedUrl("compression"), networkAPI: true, testObjectName: "cbUseCompression" },
            { uid: 2, name: qsTr("Use recommended encryption suite"), activated: clientSettings.encryptionDefault,
              faqUrl: qmlApp.localizedUrl("encryptionRecomended"), testObjectName: "cbRecommentedEnc" },
            { uid: 3, name: qsTr("Use strongest encryption"),
              activated: clientSettings.encryption === Settings.Aes256Gcm,
              faqUrl: qmlApp.localizedUrl("encryption"), visibleElement: !clientSettings.encryptionDefault,
              testObjectName: "cbStrongEnc" },
        ]
    }

    onChecked: function(uid, enable) {
        switch (uid) {
        case 0: clientSettings.tcp = enable; break
        case 1:
            if (enable === qmlApp.settingsCompression)
                return
            setProcessState(1)
            qmlApp.requestSetCompression(enable)
            break
        case 2:
            clientSettings.encryptionDefault = enable
            _build()
            break
        case 3:
            clientSettings.encryption = enable ? Settings.Aes256Gcm : Settings.Aes128Gcm
            break
        default:
            console.log("AccountSettings: unknown event")
        }
    }

    Connections {
        target: qmlApp
        function onSettingsCompressionChanged(enabled) {
            openvpn.setFinishedState(1)
            openvpn.setSwitch(1, enabled)
        }
    }

    Component.onCompleted: _build()
}

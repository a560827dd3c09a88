import QtQuick
import QtQuick.Controls
import "../"

// General switches; IPv6 is an account setting on the provider's side and shows what it reports.
SettingsListView {
    id: general

    function _build() {
        rows = [
            { uid: 0, name: qsTr("Activate IPv6"), activated: qmlApp.settingsIPv6, faqUrl: qmlApp.localizedUrl("ipv6"),
              networkAPI: true, testObjectName: "cbUseIPv6" },
            { uid: 1, name: qsTr("Launch QARN client on boot"), activated: clientSettings.launchOnStartup,
              faqUrl: qmlApp.localizedUrl("launchOnStartup"), testObjectName: "cbLaunchOnStart" },
            { uid: 2, name: qsTr("Connect to QARN when client starts"), activated: clientSettings.connectOnStartup,
              faqUrl: qmlApp.localizedUrl("connectOnStartup"), testObjectName: "cbConnectOnStart" },
            { uid: 3, name: qsTr("Display verbose message upon connection"),
              activated: clientSettings.verboseConnectionMessage,
              faqUrl: qmlApp.localizedUrl("verboseConnectionMessage"), testObjectName: "cbVerboseConnection" },
            { uid: 4, name: qsTr("Minimize to system tray"), activated: clientSettings.runClientInTray,
              faqUrl: qmlApp.localizedUrl("runClientInTray"), testObjectName: "cbRunInTray" },
            { uid: 5, name: qsTr("Start minimized"), activated: clientSettings.startMinimized,
              faqUrl: qmlApp.localizedUrl("startMinimized"), testObjectName: "cbStartMinimized" },
            { uid: 6, name: qsTr("Enable notifications"), activated: clientSettings.enableNotifications,
              faqUrl: qmlApp.localizedUrl("enableNotifications"), testObjectName: "cbEnableNotifications" },
            { uid: 7, name: qsTr("Receive beta updates"), activated: clientSettings.enableBetaUpdates,
              faqUrl: qmlApp.localizedUrl("enableBetaUpdates"), testObjectName: "cbEnableBetaUpdates" },
            { uid: 8, name: qsTr("Dark mode"), activated: clientSettings.themeDark,
              faqUrl: qmlApp.localizedUrl("darkMode"), visibleElement: Qt.platform.os !== "osx",
              testObjectName: "cbDarkMode" },
        ]
    }

    onChecked: function(uid, enable) {
        if (!complete)
            return
        switch (uid) {
        case 0:
            if (enable === qmlApp.settingsIPv6)
                return
            setProcessState(0)
            qmlApp.requestSetIPv6(enable)
            break
        case 1: clientSettings.launchOnStartup = enable; break
        case 2: clientSettings.connectOnStartup = enable; break
        case 3: clientSettings.verboseConnectionMessage = enable; break
        case 4: clientSettings.runClientInTray = enable; break
        case 5: clientSettings.startMinimized = enable; break
        case 6: clientSettings.enableNotifications = enable; break
        case 7: clientSettings.enableBetaUpdates = enable; break
        case 8:
            if (rows[8].visibleElement)
                clientSettings.themeDark = enable
            break
        default:
            console.log("AccountSettings: unknown event")
        }
    }

    Connections {
        target: qmlApp
        function onSettingsIPv6Changed(enabled) {
            general.setFinishedState(0)
            general.setSwitch(0, enabled)
        }
    }

    Component.onCompleted: _build()
}

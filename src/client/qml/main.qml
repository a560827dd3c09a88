import QtQuick
import QARN 1.0

// The root document: for now the wiring the program relies on (stored sign-in, tray actions,
// reconnect), until the pages land.
Item {
    id: mainWindow

    property var dnsModel: DNSModel
    property bool _reconnectPending: false

    Connections {
        target: qmlApp
        function onCredentialsDataReaded(userName, password) {
            if (userName !== "")
                qmlApp.login(userName, password)
        }
    }

    Connections {
        target: typeof trayIcon !== "undefined" ? trayIcon : null
        ignoreUnknownSignals: true
        function onAction(word, data) {
            if (word === "connect") {
                qmlApp.connectToVpn(data === "manually")
            } else if (word === "disconnect") {
                qmlApp.disconnectFromVpn()
            } else if (word === "reconnect") {
                mainWindow._reconnectPending = true
                qmlApp.disconnectFromVpn(true)
            } else {
                console.log("### " + word)
            }
        }
    }

    Connections {
        target: typeof qarn !== "undefined" ? qarn : null
        ignoreUnknownSignals: true
        function onStateChanged(word) {
            if (word === "connected") {
                qmlApp.onConnectedToVpn()
            } else if (word === "stopped") {
                qmlApp.startIddleTimer()
                if (mainWindow._reconnectPending) {
                    mainWindow._reconnectPending = false
                    qmlApp.connectToVpn(false)
                }
            }
        }
    }
}

import QtQuick
import QARN 1.0

// The least wiring the shell needs until the interface's own root document lands.
Item {
    id: root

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
                root._reconnectPending = true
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
                if (root._reconnectPending) {
                    root._reconnectPending = false
                    qmlApp.connectToVpn(false)
                }
            }
        }
    }
}

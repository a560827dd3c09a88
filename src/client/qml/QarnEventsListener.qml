import QtQuick
import QtWebSockets
import QARN 1.0
import "QarnCrypto.js" as Crypto

// Receives the DNS tool's encrypted events on 127.0.0.1:63345. Any local process can connect and
// the frames carry no integrity check, so nothing is ever sent back and every bad frame is dropped
// without a trace beyond the log.
Item {
    id: listener

    property string key: typeof qmlApp !== "undefined" ? qmlApp.eventsKey : ""
    readonly property string kReqDateTime: "date_time"
    readonly property string kReqEvent: "event"
    readonly property string kReqSalt: "salt"
    readonly property int maxMessageLength: 4096
    // The clock in milliseconds; tests fix it.
    property var now: function() { return Date.now() }
    property alias server: server

    property bool _keylessLogged: false

    signal dnsOk()
    signal dnsUnknown()
    signal dnsDisabled()
    signal dnsFixing()
    signal dnsLeak()

    onKeyChanged: _keylessLogged = false

    function handleMessage(message) {
        if (message.length > maxMessageLength) {
            console.log("Event listener: dropped a message of " + message.length + " characters")
            return
        }
        if (key === "") {
            if (!_keylessLogged) {
                console.log("Event listener: no key yet, events are dropped")
                _keylessLogged = true
            }
            return
        }
        let plaintext
        try {
            plaintext = Crypto.aes_cbc_decrypt(message, key)
        } catch (error) {
            console.warn("Event listener: " + (error && error.message !== undefined ? error.message : error))
            return
        }
        let event
        try {
            event = JSON.parse(plaintext)
        } catch (error) {
            return
        }
        if (event === null || typeof event !== "object")
            return
        const dateTime = event[kReqDateTime]
        const nowSeconds = Math.floor(now() / 1000)
        if (!Number.isInteger(dateTime) || Math.abs(nowSeconds - dateTime) > 10) {
            console.log("ERROR: Skip event with incorrect time")
            return
        }
        if (plaintext.indexOf("DNS_OK") < 0)
            console.log("{Event} " + plaintext)
        switch (event[kReqEvent]) {
        case "DNS_OK": dnsOk(); break
        case "DNS_UNKNOWN": dnsUnknown(); break
        case "DNS_ERR_LIST": dnsFixing(); break
        case "DNS_DISABLED": dnsDisabled(); break
        case "DNS_ERR_LEAK": dnsLeak(); break
        }
    }

    WebSocketServer {
        id: server
        host: "127.0.0.1"
        port: 63345
        accept: true
        listen: true
        onClientConnected: function(webSocket) {
            webSocket.onTextMessageReceived.connect(function(message) { listener.handleMessage(message) })
        }
        onErrorStringChanged: function() {
            console.log(qsTr("Event listener server error: %1").arg(server.errorString))
        }
    }
}

import QtQuick
import QtQuick.Controls
import "../"

// The DNS state of the status strip, from the DNS tool's events and the connection state words.
Item {
    id: dnsState

    readonly property int kDnsDisconnected: 0
    readonly property int kDnsTesting: 2
    readonly property int kDnsOk: 3
    readonly property int kDnsUnprotected: 4

    property int state: kDnsDisconnected
    // The events' source, the root's listener by default.
    property var listener: typeof eventListener !== "undefined" ? eventListener : null

    function setState(value) {
        const stopped = typeof qarn !== "undefined" && qarn !== null && qarn.state === "stopped"
        state = stopped ? kDnsDisconnected : value
    }

    Connections {
        target: dnsState.listener
        ignoreUnknownSignals: true
        function onDnsOk() { dnsState.setState(dnsState.kDnsOk) }
        function onDnsUnknown() { dnsState.setState(dnsState.kDnsTesting) }
        function onDnsFixing() { dnsState.setState(dnsState.kDnsTesting) }
        function onDnsDisabled() { dnsState.setState(dnsState.kDnsDisconnected) }
        function onDnsLeak() { dnsState.setState(dnsState.kDnsUnprotected) }
    }

    Connections {
        target: typeof qarn !== "undefined" ? qarn : null
        ignoreUnknownSignals: true
        function onStateChanged(word) {
            if (word === "stopped")
                dnsState.setState(dnsState.kDnsDisconnected)
            else if (word === "reconnecting" || word === "prepare")
                dnsState.setState(dnsState.kDnsTesting)
        }
    }
}

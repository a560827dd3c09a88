import QtQuick
import QtQuick.Controls
import "../"

// The DNS indicator: the DNS state as the events listener and the connection report it.
FeatureItem {
    id: feature

    property alias dnsState: dnsState

    name: qsTr("DNS")
    statusTexts: [qsTr("Disconnected"), "", qsTr("Testing"), qsTr("Enabled"), qsTr("Unprotected!")]
    statusIndex: dnsState.state
    checkingState: dnsState.state === dnsState.kDnsTesting
    linkEnabled: dnsState.state === dnsState.kDnsUnprotected
    statusColor: linkEnabled ? UI.linkColor : UI.defaultFontColor
    dotColor: qmlApp.maintenanceMode || dnsState.state === dnsState.kDnsDisconnected ? unknownColor
              : dnsState.state === dnsState.kDnsUnprotected ? warningColor : goodColor

    // The provider's leak test; the controller has no address list to hand it.
    onClicked: qmlApp.openUrl(qmlApp.localizedUrl("dnsLeakTest"))

    DnsState {
        id: dnsState
    }
}

import QtQuick
import QtQuick.Controls
import QARN 1.0
import "features"

// The status strip: VPN, kill switch, DNS and browser extension.
Item {
    id: widget

    property int vpnState: typeof mainWindow !== "undefined" && mainWindow.vpnState !== undefined
                           ? mainWindow.vpnState : QarnTypes.Stopped
    // Set once at creation, then only by the rules below (no binding to the setting).
    property int killSwitchIndex: 0
    property alias dnsFeature: dnsFeature

    height: 60

    Component.onCompleted: killSwitchIndex = clientSettings.killSwitch === 2 ? 1 : 0

    function _indexFromSettings() {
        switch (clientSettings.killSwitch) {
        case 2:
            return 1
        case 1:
            return 3
        default:
            return 0
        }
    }

    Connections {
        target: typeof killSwitch !== "undefined" ? killSwitch : null
        ignoreUnknownSignals: true
        function onKillswitchState(word) {
            switch (word) {
            case "ks_deactivate_ok":
                widget.killSwitchIndex = widget._indexFromSettings()
                break
            case "ks_activate_ok":
            case "killswitchactive":
                widget.killSwitchIndex = 1
                break
            case "ks_activate_fail":
            case "ks_deactivate_fail":
                widget.killSwitchIndex = 2
                break
            case "close_popup":
                break
            default:
                console.log("### killSwitch, UNHANDLED ACTION: " + word)
            }
            // A persistent kill switch blocks whatever a single line reported.
            if (clientSettings.killSwitch === 2)
                widget.killSwitchIndex = 1
        }
    }

    Connections {
        target: clientSettings
        function onKillSwitchChanged() {
            if (widget.vpnState === QarnTypes.Stopped)
                widget.killSwitchIndex = widget._indexFromSettings()
        }
    }

    Grid {
        id: grid
        readonly property real columnWidth: width / 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: UI.pageOffset
        anchors.rightMargin: UI.pageOffset
        columns: 4
        verticalItemAlignment: Grid.AlignVCenter

        FeatureItem {
            width: grid.columnWidth
            name: qsTr("VPN")
            statusTexts: [qsTr("Disconnected"), qsTr("Connected")]
            statusIndex: widget.vpnState === QarnTypes.Connected ? 1 : 0
            statusObjectName: "textVpnStatus"
        }
        FeatureItem {
            width: grid.columnWidth
            name: qsTr("Killswitch")
            statusTexts: [qsTr("Disabled"), qsTr("Enabled"), qsTr("Failed"), qsTr("Disconnected")]
            statusIndex: widget.killSwitchIndex
            warningState: widget.killSwitchIndex === 2
            dotColor: warningState ? warningColor
                      : statusIndex === 0 || statusIndex === 3 ? unknownColor : goodColor
            statusObjectName: "textKillswitchStatus"
        }
        DnsFeature {
            id: dnsFeature
            width: grid.columnWidth
            statusObjectName: "textDnsStatus"
        }
        FeatureItem {
            width: grid.columnWidth
            name: qsTr("Extension")
            statusTexts: [qsTr("Not installed"), qsTr("Installed")]
            statusIndex: qmlApp.browserExtensionInstalled ? 1 : 0
            statusObjectName: "textExtensionStatus"
        }
    }
}

import QtQuick
import QtQuick.Controls
import "../"

// WireGuard key details: the regeneration period, a manual regeneration and the key's dates.
Column {
    id: wgView

    signal wgRegenerationClick()

    readonly property string dateFormat: "MMM d',' HH':'mm"
    property date nextRefresh: new Date()
    property bool _ready: false
    property alias slider: periodSlider
    property alias regenerateButton: regenerateButton

    spacing: 10

    function unitText(value) {
        if (clientSettings.wireguardRegenTest)
            return value > 1 ? qsTr("minutes") : qsTr("minute")
        return value > 1 ? qsTr("days") : qsTr("day")
    }

    function updateNextRefresh() {
        const period = Math.round(periodSlider.value)
        if (clientSettings.wireguardRegenTest) {
            nextRefresh = new Date(Date.now() + period * 60000)
        } else {
            const base = clientSettings.wireguardUpdateTime
            const from = base && !isNaN(base.getTime()) ? base.getTime() : Date.now()
            nextRefresh = new Date(from + period * 86400000)
        }
    }

    onVisibleChanged: {
        if (visible) {
            periodSlider.value = clientSettings.wireguardUpdatePeriod
            updateNextRefresh()
        }
    }

    Item {
        width: parent.width
        height: Math.max(regenLabel.implicitHeight, 20)
        QarnLabel {
            id: regenLabel
            anchors.left: parent.left
            anchors.right: periodText.left
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.WordWrap
            text: qsTr("Regenerate every")
            color: UI.settingsTextColor
        }
        QarnLabel {
            id: periodText
            objectName: "textWgPeriod"
            anchors.right: regenHelp.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("%1 %2").arg(Math.round(periodSlider.value)).arg(wgView.unitText(Math.round(periodSlider.value)))
            color: UI.settingsTextColor
        }
        FaqLink {
            id: regenHelp
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            url: qmlApp.localizedUrl("wg_regen")
        }
    }

    QarnSlider {
        id: periodSlider
        objectName: "sliderWgPeriod"
        width: Math.min(400, wgView.width)
        from: 1
        to: 28
        stepSize: 1
        snapMode: Slider.SnapAlways
        value: 14
        onValueChanged: {
            wgView.updateNextRefresh()
            if (wgView._ready)
                clientSettings.wireguardUpdatePeriod = Math.round(value)
        }
    }

    BusyButton {
        id: regenerateButton
        objectName: "btnWgRegenerate"
        width: 200
        text: qsTr("Regenerate key")
        onClicked: {
            wgView.wgRegenerationClick()
            wgView.updateNextRefresh()
            qmlApp.vpnInfoRetry()
            busy = true
            enabled = false
        }
    }

    Timer {
        id: reenableTimer
        interval: 10000
        onTriggered: regenerateButton.enabled = true
    }

    Connections {
        target: qmlApp
        function onSetKeyInfo(success) {
            regenerateButton.busy = false
            if (success) {
                reenableTimer.restart()
            } else {
                reenableTimer.stop()
                regenerateButton.enabled = true
            }
        }
    }

    HeaderLabel {
        width: parent.width
        text: qsTr("WireGuard details")
    }

    Row {
        width: parent.width
        spacing: 4
        QarnLabel {
            id: keyCaption
            text: qsTr("Public key: ")
            color: UI.settingsTextColor
        }
        QarnLabel {
            objectName: "textWgKey"
            width: parent.width - keyCaption.width - parent.spacing
            elide: Text.ElideRight
            text: clientSettings.wireguardPubKey !== "" ? clientSettings.wireguardPubKey : qsTr("Unregistered")
            color: UI.settingsTextColor
        }
    }

    QarnLabel {
        objectName: "textWgGenerated"
        visible: clientSettings.wireguardPubKey !== ""
        width: parent.width
        wrapMode: Text.WordWrap
        text: qsTr("Generated on: ") + Qt.formatDateTime(clientSettings.wireguardUpdateTime, wgView.dateFormat)
        color: UI.settingsTextColor
    }

    QarnLabel {
        id: nextRefreshLabel
        objectName: "textWgNextRefresh"
        visible: clientSettings.wireguardPubKey !== ""
        width: parent.width
        wrapMode: Text.WordWrap
        text: qsTr("Next refresh on: ") + Qt.formatDateTime(wgView.nextRefresh, wgView.dateFormat)
        color: UI.settingsTextColor
        onVisibleChanged: if (visible) wgView.updateNextRefresh()
    }

    Connections {
        target: clientSettings
        function onWireguardUpdateTimeChanged() { wgView.updateNextRefresh() }
    }

    Component.onCompleted: {
        periodSlider.value = clientSettings.wireguardUpdatePeriod
        updateNextRefresh()
        _ready = true
    }
}

import QtQuick
import QtQuick.Controls
import "../"

// The account: user, subscription, log out, log cleaning and the policy links.
Column {
    id: accountView

    signal logout()

    property string userLine: qsTr("Username: %1 ").arg(" - ")
    property bool _subscriptionKnown: false
    property int _daysLeft: -1
    property int _minsLeft: -1

    spacing: 10

    function subscriptionActive() {
        return _daysLeft > 0 || _minsLeft > qmlApp.expireGapMins()
    }

    Connections {
        target: qmlApp
        function onSubscriptionDaysLeft(daysLeft, preciseMinsLeft, recurring) {
            accountView._daysLeft = daysLeft
            accountView._minsLeft = preciseMinsLeft
            accountView._subscriptionKnown = true
            accountView.userLine = qsTr("Username: %1 ").arg(qmlApp.userName())
        }
    }

    QarnLabel {
        objectName: "textUserName"
        width: parent.width
        wrapMode: Text.WrapAnywhere
        text: accountView.userLine
        color: UI.settingsTextColor
    }

    QarnLabel {
        id: subscriptionInfoLabel
        objectName: "textSubscription"
        width: parent.width
        wrapMode: Text.WordWrap
        textFormat: Text.StyledText
        color: UI.settingsTextColor
        linkColor: UI.linkColor
        text: {
            if (!accountView._subscriptionKnown)
                return " - "
            if (accountView.subscriptionActive()) {
                return qmlApp.maintenanceMode ? qsTr("Subscription: Unknown")
                                              : qsTr("Subscription: %1 days").arg(accountView._daysLeft)
            }
            return qsTr("No active subscription") + " - <a href=\"pricing\" style=\"text-decoration:none\">"
                + qsTr("Buy subscription") + "</a>"
        }
        onLinkActivated: qmlApp.openUrl(qmlApp.localizedUrl("pricing"))
        HoverHandler { cursorShape: subscriptionInfoLabel.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor }
    }

    QarnButton {
        objectName: "btnLogout"
        width: 150
        text: qsTr("Log out")
        onClicked: accountView.logout()
    }

    QarnButton {
        id: cleanLogsButton
        objectName: "btnCleanLogs"
        width: 150
        text: qsTr("Clean logs")
        onClicked: {
            enabled = false
            qmlApp.cleanLogs()
            cleanLogsTimer.restart()
        }
        Timer {
            id: cleanLogsTimer
            interval: 2000
            onTriggered: cleanLogsButton.enabled = true
        }
    }

    Repeater {
        model: [
            { text: qsTr("Terms of service"), keyword: "tos", name: "linkTos" },
            { text: qsTr("Privacy policy"), keyword: "privacy-policy", name: "linkPrivacyPolicy" },
            { text: qsTr("Transparency policy"), keyword: "transparency-policy", name: "linkTransparencyPolicy" },
            { text: qsTr("Acknowledgements"), keyword: "acknowledgements", name: "linkAcknowledgements" },
        ]
        delegate: QarnLink {
            required property var modelData
            objectName: modelData.name
            text: modelData.text
            font.pixelSize: 13
            color: UI.linkColor
            onClicked: qmlApp.openUrl(qmlApp.localizedUrl(modelData.keyword))
        }
    }
}

import QtQuick
import QtQuick.Controls
import QARN 1.0

// Tab 0 while the subscription has expired; the button asks for a new account check.
Item {
    id: renewPage

    signal buttonClicked()

    // Every report, the answer to the button's check included, makes the button usable again.
    Connections {
        target: qmlApp
        function onSubscriptionDaysLeft(daysLeft, preciseMinsLeft, recurring) {
            btnRenewed.enabled = true
            btnRenewed.busy = false
        }
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: 70
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 50
        spacing: 20

        LogoImage {
            anchors.horizontalCenter: parent.horizontalCenter
            bigImage: true
        }

        QarnLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Renew your subscription")
            font.pixelSize: 24
            color: UI.defaultFontColor
        }

        QarnLabel {
            id: renewText
            objectName: "textRenewSubscription"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.RichText
            color: UI.defaultFontColor
            text: qsTr("Your subscription for QARN has expired. You will need to renew your subscription on")
                  + " <a href=\"pricing\" style=\"color:" + UI.linkColor + "; text-decoration:none\">"
                  + qsTr("QARNs website") + "</a> "
                  + qsTr("in order to connect. Click the button below when you've renewed the subscription.")
            // Whatever the link says, the address is the localised pricing page.
            onLinkActivated: qmlApp.openUrl(qmlApp.localizedUrl("pricing"))

            HoverHandler {
                cursorShape: renewText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }

        Item { width: 1; height: 20 }

        BusyButton {
            id: btnRenewed
            objectName: "btnRenewed"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 300
            text: qsTr("I've renewed my subscription")
            onClicked: {
                enabled = false
                busy = true
                renewPage.buttonClicked()
            }
        }
    }
}

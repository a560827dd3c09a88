import QtQuick
import QtQuick.Controls
import QARN 1.0

// The Support tab: a message to the provider's support, with the logs if the user wants.
Item {
    id: supportPage

    property bool emailIsOK: false
    property bool messageIsOK: false
    readonly property bool emailIsCorrect: emailMatches(editEmail.text)
    property bool sending: false
    // Set while the page itself changes a text, so no error line shows for it.
    property bool _quiet: false

    // The local part: dot-separated runs without blanks or special characters, or a quoted text;
    // the domain: a bracketed IPv4 address, or labels with a last one of two letters or more.
    readonly property var emailPattern:
        /^(([^<>()\[\]\\.,;:\s@"]+(\.[^<>()\[\]\\.,;:\s@"]+)*)|(".+"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-z\-0-9]+\.)+[a-z]{2,}))$/

    function emailMatches(text) {
        return emailPattern.test(text.toLowerCase())
    }

    function checkEmail() {
        if (_quiet)
            return
        emailIsOK = false
        if (editEmail.text === "") {
            emailError.showError(0)
        } else if (!emailMatches(editEmail.text)) {
            emailError.showError(1)
        } else {
            emailError.visible = false
            emailIsOK = true
        }
    }

    // 1: empty, 2: shorter than five characters, 0: fine.
    function messageCheck(text) {
        return text.length === 0 ? 1 : text.length < 5 ? 2 : 0
    }

    function applyMessageCheck(value) {
        if (_quiet)
            return
        if (value === 0) {
            messageError.visible = false
            messageIsOK = true
        } else {
            messageError.showError(value - 1)
            messageIsOK = false
        }
    }

    function send() {
        sending = true
        qmlApp.supportFeedback(editEmail.text, messageArea.edit.text, cbSendLogs.checked)
    }

    function subscriptionLine(daysLeft, preciseMinsLeft) {
        if (daysLeft > 0 || preciseMinsLeft > qmlApp.expireGapMins()) {
            return qmlApp.maintenanceMode ? qsTr("Subscription: Unknown")
                                          : qsTr("Subscription: %1 days").arg(daysLeft)
        }
        return qsTr("No active subscription") + " - <a href=\"pricing\" style=\"color:" + UI.linkColor
                + "; text-decoration:none\">" + qsTr("Buy subscription") + "</a>"
    }

    Component.onCompleted: messageArea.edit.objectName = "editMessage"

    Connections {
        target: qmlApp

        function onLoginFinished(success, networkErrorCode) {
            if (!success)
                return
            supportPage._quiet = true
            editEmail.text = qmlApp.emailForSupportMessage()
            supportPage._quiet = false
            supportPage.emailIsOK = supportPage.emailMatches(editEmail.text)
            if (supportPage.emailIsOK)
                emailError.visible = false
        }

        function onSupportMessageSent(success, networkErrorCode) {
            if (!supportPage.sending)
                return
            supportPage.sending = false
            supportPage._quiet = true
            messageArea.edit.text = ""
            supportPage._quiet = false
            supportPage.messageIsOK = false
        }

        function onSubscriptionDaysLeft(daysLeft, preciseMinsLeft, recurring) {
            subscriptionInfoLabel.text = supportPage.subscriptionLine(daysLeft, preciseMinsLeft)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: UI.backgroundColor
    }

    Column {
        id: form
        visible: !qmlApp.maintenanceMode
        enabled: !supportPage.sending
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 25
        anchors.rightMargin: 25
        spacing: 10

        HeaderLabel {
            width: parent.width
            text: qsTr("Support")
        }

        QarnLabel {
            text: qsTr("Email")
            font.family: UI.boldFontFamily
            font.bold: UI.boldFont
            font.weight: Font.DemiBold
        }

        QarnTextField {
            id: editEmail
            objectName: "editEmail"
            width: parent.width
            leftPadding: 12
            maximumLength: 255
            background: Rectangle {
                color: UI.textAreaColor
                radius: 4
                border.color: editEmail.activeFocus ? UI.borderSelectedColor : UI.borderColor
            }
            // Every change counts, typed or set (the automation channel sets the text).
            onTextChanged: supportPage.checkEmail()
            Keys.onReleased: supportPage.checkEmail()
        }

        ErrorLabel {
            id: emailError
            objectName: "textEmailError"
            width: parent.width
            wrapMode: Text.WordWrap
            color: UI.errorColor
            status: [qsTr("The email field is required."), qsTr("The email field must be a valid email.")]
        }

        QarnLabel {
            text: qsTr("Message")
            font.family: UI.boldFontFamily
            font.bold: UI.boldFont
            font.weight: Font.DemiBold
        }

        QarnTextArea {
            id: messageArea
            width: parent.width
            height: 210
            onEnteredMessageChecked: function (value) { supportPage.applyMessageCheck(value) }
        }

        Connections {
            target: messageArea.edit
            function onTextChanged() {
                supportPage.applyMessageCheck(supportPage.messageCheck(messageArea.edit.text))
            }
        }

        ErrorLabel {
            id: messageError
            objectName: "textMessageError"
            width: parent.width
            wrapMode: Text.WordWrap
            color: UI.errorColor
            status: [qsTr("The message field is required."), qsTr("The message field must be at least 5 characters.")]
        }

        Row {
            width: parent.width
            spacing: 10

            QarnSwitch {
                id: cbSendLogs
                objName: "cbSendLogs"
                anchors.verticalCenter: parent.verticalCenter
                checked: clientSettings.sendLogs
                onManualChange: {
                    clientSettings.sendLogs = checked
                    checked = Qt.binding(function () { return clientSettings.sendLogs })
                }
            }
            QarnLabel {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - cbSendLogs.width - logsHelp.width - 20)
                wrapMode: Text.WordWrap
                text: qsTr("Attach logs & diagnostic data")
            }
            FaqLink {
                id: logsHelp
                objectName: "linkLogsHelp"
                anchors.verticalCenter: parent.verticalCenter
                url: qmlApp.localizedUrl("logs")
            }
        }

        BusyButton {
            id: btnSendMessage
            objectName: "btnSendMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 300
            enabled: supportPage.emailIsOK && supportPage.messageIsOK
            busy: supportPage.sending
            text: supportPage.sending ? qsTr("Sending") : qsTr("Send message")
            onClicked: supportPage.send()
        }
    }

    QarnLabel {
        id: maintenanceNotice
        objectName: "textSupportMaintenance"
        visible: qmlApp.maintenanceMode
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 25
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -footer.height / 2
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: qsTr("Error reports cannot be sent from the client while the QARN website is down. Please write to us at %1.")
              .arg(qmlApp.supportEmail())
    }

    Rectangle {
        id: footer
        anchors.bottom: parent.bottom
        width: parent.width
        height: 80
        color: UI.footerColor

        Column {
            anchors.centerIn: parent
            width: parent.width - 20
            spacing: 8

            FooterButton {
                objectName: "btnSupportShowLogs"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 150
                text: qsTr("Show logs")
                onClicked: application.openLogsFolder()
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6

                FooterLabel {
                    id: subscriptionInfoLabel
                    objectName: "subscriptionInfoLabel"
                    textFormat: Text.StyledText
                    text: " - "
                    font.pixelSize: UI.footerFontSize
                    color: UI.footerFontColor
                    onLinkActivated: qmlApp.openUrl(qmlApp.localizedUrl("pricing"))
                }
                FooterLabel {
                    text: "|"
                    font.pixelSize: UI.footerFontSize
                    color: UI.footerFontColor
                }
                FooterLabel {
                    text: qsTr("Version") + " " + application.version
                    font.pixelSize: UI.footerFontSize
                    color: UI.footerFontColor
                }
            }
        }
    }
}

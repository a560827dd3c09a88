import QtQuick
import QtQuick.Controls
import QARN 1.0

// Covers the window until a login is accepted; hides itself then.
Item {
    id: loginPage

    // The accepted user name; the password stays with the controller.
    property string userName: ""
    property alias body: loginBody

    onVisibleChanged: {
        if (visible)
            loginBody.enterSignInState()
    }

    Rectangle {
        anchors.fill: parent
        color: UI.backgroundColor
    }

    // The main view lies below: nothing of it may take a click through the page.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    Rectangle {
        id: header
        anchors.top: parent.top
        width: parent.width
        height: 60
        color: UI.headerColor

        Label {
            anchors.centerIn: parent
            text: "QARN"
            color: "white"
            font.family: UI.fontFamily
            font.pixelSize: 26
        }
    }

    LoginBody {
        id: loginBody
        anchors.top: header.bottom
        width: parent.width
        height: parent.height - header.height - footer.height
        onLoginAccepted: function (name) {
            loginPage.userName = name
            loginPage.visible = false
        }
    }

    Rectangle {
        id: footer
        anchors.bottom: parent.bottom
        width: parent.width
        height: footerRow.implicitHeight * 3
        color: UI.footerColor

        Row {
            id: footerRow
            anchors.centerIn: parent
            spacing: 6

            FooterLabel {
                objectName: "textLoginVersion"
                text: qsTr("Version") + " " + application.version
                font.pixelSize: UI.footerFontSize
                color: UI.footerFontColor
            }
            FooterLabel {
                text: "|"
                font.pixelSize: UI.footerFontSize
                color: UI.footerFontColor
            }
            QarnLinkLabel {
                objectName: "linkLoginShowLogs"
                text: qsTr("Show logs")
                font.pixelSize: UI.footerFontSize
                color: UI.footerFontColor
                onClicked: application.openLogsFolder()
            }
        }
    }
}

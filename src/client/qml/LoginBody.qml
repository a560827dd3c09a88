import QtQuick
import QtQuick.Controls
import QARN 1.0

// The sign-in form: the logo with the error box over it, the two fields and the sign-in button.
Item {
    id: loginBody

    // Only the user name leaves the form; the controller keeps the password.
    signal loginAccepted(string userName)

    property bool verifying: false
    // A refusal over the subscription (299) is followed at once by the subscription report.
    property bool _awaitingSubscriptionReport: false

    readonly property var errorTexts: [
        qsTr("Username is required."),
        qsTr("The password field is required."),
        qsTr("Incorrect user credentials."),
        qsTr("No internet connection detected. QARN will automatically try again when it detects an internet connection.")
    ]
    property alias errorVisible: errorBox.visible
    property alias errorText: errorLabel.text

    function showError(index) {
        errorLabel.text = errorTexts[index]
        errorBox.visible = true
    }

    function enterSignInState() {
        verifying = false
        editUsername.forceActiveFocus()
    }

    function enterVerifyingState() {
        verifying = true
        errorBox.visible = false
    }

    function signIn() {
        _awaitingSubscriptionReport = false
        if (editUsername.text === "") {
            showError(0)
            return
        }
        if (editPassword.text === "") {
            showError(1)
            return
        }
        enterVerifyingState()
        qmlApp.login(editUsername.text.trim(), editPassword.text)
    }

    function accept(userName) {
        editUsername.text = ""
        editPassword.text = ""
        errorBox.visible = false
        loginAccepted(userName)
    }

    function resetLoginState() {
        enterSignInState()
        const storedName = qmlApp.userName()
        if (storedName !== "") {
            editUsername.text = storedName
            editPassword.text = qmlApp.password()
            signIn()
        }
    }

    function expired(daysLeft, preciseMinsLeft) {
        return daysLeft === 0 && preciseMinsLeft <= qmlApp.expireGapMins()
    }

    Component.onCompleted: resetLoginState()

    // A hidden page (signed in) leaves the answers of the renewal check and of the controller's
    // own retries to the main view.
    Connections {
        target: qmlApp
        enabled: loginBody.visible

        function onCredentialsDataReaded(userName, password) {
            loginBody.resetLoginState()
        }

        function onLoginFinished(success, networkErrorCode) {
            loginBody._awaitingSubscriptionReport = false
            loginBody.enterSignInState()
            if (success) {
                loginBody.accept(editUsername.text.trim())
            } else if (networkErrorCode >= 201 && networkErrorCode <= 399) {
                // The server answered and refused: retrying cannot help.
                loginBody.showError(2)
                loginBody._awaitingSubscriptionReport = networkErrorCode === 299
            } else if (networkErrorCode > 0) {
                loginBody.showError(3)
                qmlApp.checkInternetConnection()
            } else {
                loginBody.showError(2)
            }
        }

        function onSubscriptionDaysLeft(daysLeft, preciseMinsLeft, recurring) {
            if (!loginBody._awaitingSubscriptionReport)
                return
            loginBody._awaitingSubscriptionReport = false
            // An expired account is signed in to reach the renewal page.
            if (loginBody.expired(daysLeft, preciseMinsLeft))
                loginBody.accept(editUsername.text.trim())
        }

        function onInternetConnectionStatus(connected) {
            if (!connected) {
                qmlApp.checkInternetConnection()
            } else if (qmlApp.maintenanceMode) {
                loginBody.accept("")
            } else {
                loginBody.signIn()
            }
        }
    }

    Item {
        id: logoArea
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: logo.height + 80

        LogoImage {
            id: logo
            anchors.centerIn: parent
            bigImage: true
        }

        Rectangle {
            id: errorBox
            visible: false
            z: 1
            anchors.top: parent.top
            anchors.topMargin: 10
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 40
            height: errorLabel.implicitHeight + 16
            radius: 4
            color: "#f1dfdf"
            border.color: "#e9cdd2"

            Label {
                id: errorLabel
                objectName: "textLoginError"
                anchors.centerIn: parent
                width: parent.width - 20
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: "#ab4385"
                font.family: UI.fontFamily
                font.pixelSize: UI.fontSize
            }
        }
    }

    Column {
        id: form
        anchors.top: logoArea.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: 300
        topPadding: 58
        spacing: 15

        QarnLabel {
            text: qsTr("Login")
            font.pixelSize: 30
            color: UI.defaultFontColor
        }

        QarnTextField {
            id: editUsername
            objectName: "editUsername"
            width: parent.width
            placeholderText: qsTr("Username")
            maximumLength: 255
            enabled: !loginBody.verifying
            KeyNavigation.tab: editPassword
            KeyNavigation.backtab: btnSignIn
            onAccepted: loginBody.signIn()
        }

        QarnTextField {
            id: editPassword
            objectName: "editPassword"
            width: parent.width
            placeholderText: qsTr("Password")
            echoMode: TextInput.Password
            maximumLength: 255
            enabled: !loginBody.verifying
            KeyNavigation.tab: btnSignIn
            KeyNavigation.backtab: editUsername
            onAccepted: loginBody.signIn()
        }

        BusyButton {
            id: btnSignIn
            objectName: "btnSignIn"
            width: parent.width
            enabled: !loginBody.verifying
            busy: loginBody.verifying
            text: loginBody.verifying ? qsTr("Verifying...") : qsTr("Sign in")
            KeyNavigation.tab: editUsername
            KeyNavigation.backtab: editPassword
            Keys.onReturnPressed: loginBody.signIn()
            Keys.onEnterPressed: loginBody.signIn()
            onClicked: loginBody.signIn()
        }

        QarnLink {
            objectName: "linkResetPassword"
            text: qsTr("Reset password")
            color: UI.linkColor
            font.pixelSize: 13
            onClicked: qmlApp.openUrl(qmlApp.localizedUrl("forgotPassword"))
        }
    }
}

import QtQuick
import QtQuick.Controls
import QARN 1.0

// The root document: login page, banners, tab bar and pages, every popup, the connection state all
// pages read, and the one place that listens to the native objects.
Item {
    id: mainWindow
    objectName: "mainWindow"

    width: 500
    height: 650

    property int vpnState: QarnTypes.Stopped
    property bool wasConnection: false
    property bool disconnectButtonClicked: false
    property bool reconnectionByVpnReconnectButton: false
    property bool logoutAfterDisconnect: false
    property var dnsModel: DNSModel
    property var baseObjects: []

    readonly property int bannersHeight: (maintenanceBanner.visible ? maintenanceBanner.height : 0)
                                         + (daemonBanner.visible ? daemonBanner.height : 0)
    readonly property int pageHeight: height - UI.headerHeight - bannersHeight
    readonly property bool subscriptionExpired: subscriptionPopup.daysLeft === 0
                                                && subscriptionPopup.preciseMinsLeft <= qmlApp.expireGapMins()

    signal globalMouseAreaClicked()

    // ---- functions the pages call ----

    function connectToVpn(manually) {
        // The error popup's clean-up asks the controller to disconnect first, error shown or not.
        errorPopup.closePopup()
        disconnectButtonClicked = false
        processPage.setConnectionState()
        qmlApp.connectToVpn(manually === true)
    }

    function disconnectFromVpn(forReconnection) {
        processPage.setDisconnectionState()
        qmlApp.disconnectFromVpn(forReconnection === true)
    }

    function disconnectButtonHandler() {
        disconnectButtonClicked = true
        disconnectFromVpn()
    }

    function reconnectButtonHandler() {
        if (reconnectionByVpnReconnectButton)
            return
        reconnectionByVpnReconnectButton = true
        disconnectFromVpn(true)
    }

    function logout() {
        logoutAfterDisconnect = false
        loginPage.visible = true
        tabWidget.selectedIndex = 0
        qmlApp.logout()
    }

    function showAddDNSPopup() {
        dnsPopup.showAddMode()
    }

    function showEditDNSPopup(value) {
        dnsPopup.showEditMode(value)
    }

    // The engine's state word as the interface's state; null for a word that leaves it alone.
    function toNativeState(word) {
        switch (word) {
        case "started": return QarnTypes.Started
        case "stopped": return QarnTypes.Stopped
        case "connected": return QarnTypes.Connected
        case "reconnecting":
            processPage.setReconnectionState()
            return QarnTypes.Reconnecting
        case "disconnecting": return QarnTypes.Disconnecting
        case "error": return QarnTypes.Stopped
        case "prepare":
            processPage.progressValue = 15
            return QarnTypes.Prepare
        case "networkerror":
        case "networkrestored":
        case "pingfail":
            // Events, not states: the engine's state stays, and so do the pages.
            console.log("### onStateChanged: event '" + word + "', state kept")
            return null
        default:
            console.log("### onStateChanged: UNKNOWN STATE " + word)
            return null
        }
    }

    onVpnStateChanged: {
        if (vpnState === QarnTypes.Connected) {
            wasConnection = true
            reconnectionByVpnReconnectButton = false
            if (typeof clientSettings !== "undefined" && clientSettings.verboseConnectionMessage)
                connectedPopup.showPopup()
        } else if (vpnState === QarnTypes.Stopped) {
            if (logoutAfterDisconnect) {
                logout()
                return
            }
            if (wasConnection) {
                if (reconnectionByVpnReconnectButton) {
                    processPage.setReconnectionState()
                    reconnectTimer.start()
                } else if (disconnectButtonClicked && qmlApp.canShowConnectionFeedbackPopup()) {
                    votingPopup.visible = true
                }
                qmlApp.processRegularEvents()
            }
            qmlApp.startIddleTimer()
            reconnectionByVpnReconnectButton = false
        }
    }

    Component.onCompleted: {
        baseObjects = [mainWindow, errorPopup.contentItem, killSwitchPopup.contentItem,
                       subscriptionPopup.contentItem, connectedPopup.contentItem, votingPopup.contentItem,
                       exitPopup.contentItem, updatePopup.contentItem, supportMessagePopup.contentItem,
                       vpnInfoPopup.contentItem, dnsPopup.contentItem]
        webSockServer.setAvailableObjects(baseObjects)
    }

    Timer {
        id: reconnectTimer
        interval: 3000
        repeat: false
        onTriggered: mainWindow.connectToVpn(false)
    }

    // ---- the native objects ----

    Connections {
        target: typeof qarn !== "undefined" ? qarn : null
        ignoreUnknownSignals: true
        function onStateChanged(value) {
            const state = mainWindow.toNativeState(value)
            if (state !== null)
                mainWindow.vpnState = state
            if (mainWindow.vpnState === QarnTypes.Connected && value === "connected") {
                killSwitchPopup.visible = false
                qmlApp.onConnectedToVpn()
            }
        }
        function onMonitorLogChanged(signalName) {
            switch (signalName) {
            case "management_auth":
                processPage.progressValue = 30
                break
            case "management_get_config":
                processPage.progressValue = 60
                break
            case "management_assign_ip":
                processPage.progressValue = 99
                break
            case "auth_error":
                errorPopup.title = qsTr("Connection failed")
                errorPopup.description = qsTr("Either your subscription to QARN has expired or our system believes you have %1 connected devices.").arg(qmlApp.allowedDevices)
                errorPopup.removeKillSwitch = true
                errorPopup.visible = true
                break
            case "fatal_error":
            case "init_error":
                errorPopup.title = qsTr("Connection failed")
                errorPopup.description = qsTr("The connection to QARN failed. The directory with log files will be opened when you close this prompt. Please send them to our customer support.")
                errorPopup.openLogsFolder = true
                errorPopup.visible = true
                break
            case "buffer_error":
                errorPopup.title = qsTr("Connection broken")
                errorPopup.description = qsTr("The connection to QARN has been interrupted.")
                errorPopup.visible = true
                break
            case "inet6_error":
                errorPopup.title = qsTr("IPv6 error")
                errorPopup.description = qsTr("Failed to assign an IPv6 address to you. Enable IPv6 on your computer or disable the assignment on QARN's website.")
                errorPopup.secondButtonText = qsTr("Read FAQ")
                errorPopup.visible = true
                break
            default:
                console.log("### onMonitorLogChanged: UNKNOWN SIGNAL")
            }
        }
    }

    // Stored sign-in while the login page cannot do it itself (a page without its userName): the
    // program signs in with the keychain's credentials as before.
    Connections {
        target: qmlApp
        enabled: loginPage.userName === undefined
        ignoreUnknownSignals: true
        function onCredentialsDataReaded(userName, password) {
            if (userName !== "")
                qmlApp.login(userName, password)
        }
    }

    Connections {
        target: typeof killSwitch !== "undefined" ? killSwitch : null
        ignoreUnknownSignals: true
        function onKillswitchState(state) {
            if (state === "killswitchactive") {
                if (!errorPopup.visible)
                    killSwitchPopup.visible = true
            } else if (state === "close_popup") {
                killSwitchPopup.visible = false
                errorPopup.removeKillSwitch = false
                errorPopup.closePopup()
            }
        }
    }

    Connections {
        target: typeof trayIcon !== "undefined" ? trayIcon : null
        ignoreUnknownSignals: true
        function onAction(action, data) {
            if (action === "connect") {
                if (data === "manually") {
                    if (qmlApp.delayedConnection)
                        locationPage.waitingConnection = true
                    else
                        mainWindow.connectToVpn(true)
                } else {
                    mainWindow.connectToVpn(false)
                }
            } else if (action === "disconnect") {
                mainWindow.disconnectFromVpn()
            } else if (action === "reconnect") {
                mainWindow.reconnectButtonHandler()
            } else {
                console.log("### trayicon, UNHANDLED ACTION: " + action)
            }
        }
        function onEnable(enable) {
            console.log("### trayicon, enable: " + enable)
        }
    }

    Connections {
        target: qmlApp
        ignoreUnknownSignals: true
        function onDaemonStateChanged(ready) {
            daemonBanner.visible = !ready
        }
        function onWireGuardNeedReconnection() {
            mainWindow.reconnectButtonHandler()
        }
        function onShowExitDialog() {
            exitPopup.visible = true
        }
        function onShowUpdateDialog(newVersion) {
            updatePopup.newVersion = newVersion
            updatePopup.visible = true
        }
        function onShowVPNInfo(text) {
            vpnInfoPopup.showInfo(text)
        }
        function onConnectionMessageSent(success) {
            console.log("VotingPopup: message sent, success: " + success)
        }
        function onSupportMessageSent(success) {
            supportMessagePopup.showResult(success)
        }
        function onSubscriptionDaysLeft(daysLeft, preciseMinsLeft, recurring) {
            subscriptionPopup.report(daysLeft, preciseMinsLeft, recurring)
        }
        function onStartWebSockServer() {
            console.log("-----------------------------------")
            webSockServer.start()
            console.log("-----------------------------------")
        }
    }

    // ---- layout ----

    Rectangle {
        anchors.fill: parent
        color: UI.backgroundColor
    }

    // Under everything, passing every press on: the drop-downs close on it.
    MouseArea {
        anchors.fill: parent
        z: -1
        propagateComposedEvents: true
        onPressed: (mouse) => {
            mainWindow.globalMouseAreaClicked()
            mouse.accepted = false
        }
    }

    Column {
        id: mainColumn
        anchors.fill: parent
        visible: !loginPage.visible

        Rectangle {
            id: maintenanceBanner
            width: parent.width
            height: 30
            color: "red"
            visible: qmlApp.maintenanceMode

            Text {
                objectName: "textMaintenanceBanner"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                fontSizeMode: Text.VerticalFit
                minimumPixelSize: 9
                font.family: UI.fontFamily
                font.pixelSize: 13
                color: "white"
                text: qsTr("QARN's service is having problems. The client works with limited functions.")
            }
        }

        Rectangle {
            id: daemonBanner
            width: parent.width
            height: 30
            color: "red"
            visible: false

            Text {
                objectName: "textDaemonBanner"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                font.family: UI.fontFamily
                font.pixelSize: 13
                color: "white"
                text: qsTr("QARN daemon is not running.")
            }
        }

        TabWidget {
            id: tabWidget
            objectName: "tabWidget"
            width: parent.width
        }

        Column {
            id: connectionColumn
            objectName: "connectionColumn"
            width: parent.width
            topPadding: 20
            visible: tabWidget.selectedIndex === 0
                     && (mainWindow.vpnState === QarnTypes.Stopped || mainWindow.vpnState === QarnTypes.Connected)
                     && !processPage.abortedState && !mainWindow.subscriptionExpired && !reconnectTimer.running

            FeatureWidget {
                id: featureWidget
                width: parent.width
                height: 60
            }

            VpnPage {
                id: vpnPage
                objectName: "vpnPage"
                width: parent.width
                height: mainWindow.pageHeight - connectionColumn.topPadding - featureWidget.height
                visible: mainWindow.vpnState === QarnTypes.Connected
                selectedTab: tabWidget.selectedIndex
                onDisconnectFromVpnClicked: mainWindow.disconnectButtonHandler()
                onReconnectToVpnClicked: mainWindow.reconnectButtonHandler()
            }

            LocationSelectionPage {
                id: locationPage
                objectName: "locationPage"
                width: parent.width
                height: mainWindow.pageHeight - connectionColumn.topPadding - featureWidget.height
                visible: mainWindow.vpnState === QarnTypes.Stopped
                onConnectToVpnClicked: mainWindow.connectToVpn(true)
                onWaitWgKeys: vpnInfoPopup.ignoreEvents = false
                onMultihopActivatedChanged: vpnPage.multihopMode = multihopActivated
            }
        }

        StatisticsPage {
            id: statisticsPage
            objectName: "statisticsPage"
            width: parent.width
            height: mainWindow.pageHeight
            visible: tabWidget.selectedIndex === 1
        }

        SupportPage {
            id: supportPage
            objectName: "supportPage"
            width: parent.width
            height: mainWindow.pageHeight
            visible: tabWidget.selectedIndex === 2
        }

        SettingsPage {
            id: settingsPage
            objectName: "settingsPage"
            width: parent.width
            height: mainWindow.pageHeight
            visible: tabWidget.selectedIndex === 3
            onLogout: {
                tabWidget.setInitialState()
                if (mainWindow.vpnState === QarnTypes.Stopped) {
                    mainWindow.logout()
                } else {
                    mainWindow.logoutAfterDisconnect = true
                    mainWindow.disconnectFromVpn()
                }
            }
            onWgRegenerationClick: vpnInfoPopup.ignoreEvents = false
        }

        RenewSubscriptionPage {
            id: renewalPage
            objectName: "renewalPage"
            width: parent.width
            height: mainWindow.pageHeight
            visible: tabWidget.selectedIndex === 0 && mainWindow.subscriptionExpired
            onButtonClicked: qmlApp.checkSubscription()
        }

        ProcessPage {
            id: processPage
            objectName: "processPage"
            width: parent.width
            height: mainWindow.pageHeight
            visible: mainWindow.vpnState === QarnTypes.Prepare || mainWindow.vpnState === QarnTypes.Started
                     || mainWindow.vpnState === QarnTypes.Disconnecting
                     || mainWindow.vpnState === QarnTypes.Reconnecting || abortedState
                     || reconnectTimer.running
            onAbortConnection: mainWindow.disconnectFromVpn(true)
            onCancelConnection: mainWindow.disconnectFromVpn()
            onSupportFeedback: {
                qmlApp.removeKillSwitch()
                qmlApp.supportFeedback("", "Connection attempt aborted", true)
                qmlApp.forceDisconnectIfDaemonIsStopped()
            }
            onGoBack: {
                qmlApp.forceDisconnectIfDaemonIsStopped()
                qmlApp.removeKillSwitch()
            }
        }
    }

    LoginPage {
        id: loginPage
        objectName: "loginPage"
        anchors.fill: parent
        visible: true
    }

    // ---- popups ----

    WarningPopup {
        id: errorPopup

        property bool removeKillSwitch: false
        property bool openLogsFolder: false

        function cleanUp() {
            if (removeKillSwitch)
                qmlApp.removeKillSwitch()
            removeKillSwitch = false
            if (openLogsFolder) {
                openLogsFolder = false
                if (typeof application !== "undefined")
                    application.openLogsFolder()
            }
            secondButtonText = ""
            mainWindow.disconnectFromVpn()
        }

        critical: true
        firstButtonText: qsTr("OK")
        titleObjectName: "textErrorTitle"
        descriptionObjectName: "textErrorText"
        firstButtonObjectName: "btnErrorOk"
        secondButtonObjectName: "btnReadFaq"
        onVisibleChanged: if (!visible) cleanUp()
        onCloseButtonClicked: cleanUp()
        onSecondaryButtonClicked: {
            cleanUp()
            qmlApp.openUrl(qmlApp.localizedUrl("disableIpv6"))
        }
    }

    WarningPopup {
        id: killSwitchPopup
        critical: true
        title: qsTr("Killswitch activated!")
        description: qsTr("Your connection to QARN has been lost. Internet access has been disabled to prevent exposure.")
        firstButtonText: qsTr("Disable killswitch")
        titleObjectName: "textKillswitchTitle"
        descriptionObjectName: "textKillswitchText"
        firstButtonObjectName: "btnDisableKillswitch"
        onCloseButtonClicked: qmlApp.removeKillSwitch()
    }

    WarningPopup {
        id: subscriptionPopup

        property int daysLeft: -1
        property int preciseMinsLeft: -1

        function report(days, mins, recurring) {
            daysLeft = days
            preciseMinsLeft = mins
            if (mainWindow.subscriptionExpired)
                return
            if (!recurring && days <= 7) {
                description = qsTr("Your subscription expires in %1 days. We strongly suggest to renew your subscription now in order to continue being protected behind QARN.").arg(days)
                visible = true
            }
        }

        critical: false
        title: qsTr("Your subscription expires soon!")
        firstButtonText: qsTr("Later")
        secondButtonText: qsTr("Renew on website")
        titleObjectName: "textSubscriptionTitle"
        descriptionObjectName: "textSubscriptionText"
        firstButtonObjectName: "btnSubscriptionLater"
        secondButtonObjectName: "btnRenewOnWebsite"
        onSecondaryButtonClicked: qmlApp.openUrl(qmlApp.localizedUrl("pricing"))
    }

    AutoClosePopup {
        id: connectedPopup
        timeout: 3000
        title: qsTr("Success!")
        message: qsTr("You have been connected.")
        titleObjectName: "textConnectedTitle"
        messageObjectName: "textConnectedMessage"
        buttonObjectName: "btnConnectedOk"
        onButtonClicked: console.log("connectedPopup: closed")
    }

    VotingPopup {
        id: votingPopup
        onButtonClicked: (good, message) => qmlApp.connectionFeedback(good, message)
    }

    ExitPopup {
        id: exitPopup
        onButtonClicked: (result) => qmlApp.exitDialogResult(result)
    }

    UpdatePopup {
        id: updatePopup
        onButtonClicked: (result) => qmlApp.updateDialogResult(result)
    }

    AutoClosePopup {
        id: supportMessagePopup

        function showResult(success) {
            goodStatus = success
            title = success ? qsTr("Thank you for your message!") : qsTr("Message wasn't sent")
            message = success ? qsTr("We will get back to you shortly! We usually respond to support requests within 24 hours.")
                              : qsTr("Check your Internet connection and try again.")
            buttonText = success ? qsTr("Awesome!") : qsTr("OK")
            showPopup()
        }

        timeout: 7000
        descriptionLabelVisible: true
        description: qsTr("This message closes automatically in seven seconds")
        titleObjectName: "textSupportMessageTitle"
        messageObjectName: "textSupportMessageText"
        buttonObjectName: "btnSupportMessageOk"
    }

    WgKeysWarningPopup {
        id: vpnInfoPopup

        function showInfo(text) {
            if (typeof clientSettings === "undefined" || !clientSettings.wireguardUse)
                return
            if (ignoreEvents && !(new Date() > ignoreEventsTime))
                return
            ignoreEvents = false
            description = text
            visible = true
        }

        title: qsTr("VPN Info")
        firstButtonText: qsTr("Use OpenVPN temporarily")
        secondButtonText: qsTr("Retry")
        onCloseButtonClicked: {
            if (typeof clientSettings !== "undefined")
                clientSettings.tmpOpenVPNUse = true
            ignoreEvents = true
            ignoreEventsTime = new Date(Date.now() + 60000)
        }
        onSecondaryButtonClicked: qmlApp.vpnInfoRetry()
        onLinkActivated: (link) => Qt.openUrlExternally(link)
    }

    DNSPopup {
        id: dnsPopup
    }

    QarnEventsListener {
        id: eventListener
    }

    QARNWebSocket {
        id: webSockServer
    }
}

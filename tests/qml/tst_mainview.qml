import QtQuick
import QtTest
import QARN 1.0

// The root document (main.qml) on the stand-ins: state words, monitor words, reconnect, kill
// switch, tray actions, the voting gate, logout and the banners.
TestCase {
    id: testCase
    name: "MainView"
    width: 500
    height: 650
    when: windowShown
    visible: true

    property var main: null

    function find(root, name) {
        if (!root)
            return null
        if (root.objectName === name)
            return root
        const children = root.children || []
        for (let i = 0; i < children.length; ++i) {
            const hit = find(children[i], name)
            if (hit)
                return hit
        }
        return null
    }

    function item(name) {
        let hit = find(main, name)
        for (let i = 1; !hit && i < main.baseObjects.length; ++i)
            hit = find(main.baseObjects[i], name)
        verify(hit !== null, "no item " + name)
        return hit
    }

    function callNames() {
        return qmlApp.calls().map(c => c.name)
    }

    // The calls that reach the connection, in order, as "name(args)".
    function connectionCalls() {
        return qmlApp.calls().filter(c => ["connectToVpn", "disconnectFromVpn", "removeKillSwitch"].indexOf(c.name) >= 0)
            .map(c => c.name + "(" + c.args.join(",") + ")")
    }

    function init() {
        qarn.state = "stopped"
        qmlApp.maintenanceMode = false
        qmlApp.delayedConnection = false
        qmlApp.setAnswer("canShowConnectionFeedbackPopup", true)
        clientSettings.verboseConnectionMessage = false
        clientSettings.wireguardUse = true
        clientSettings.tmpOpenVPNUse = false
        clientSettings.enableBetaUpdates = false
        const component = Qt.createComponent("qrc:/qml/main.qml")
        compare(component.status, Component.Ready, component.errorString())
        main = component.createObject(testCase)
        verify(main !== null)
        item("loginPage").visible = false
        qmlApp.clearCalls()
        application.calls = []
    }

    function cleanup() {
        main.destroy()
        main = null
        wait(0)
    }

    function connect() {
        qarn.state = "prepare"
        qarn.state = "connected"
        compare(main.vpnState, QarnTypes.Connected)
        qmlApp.clearCalls()
    }

    function visiblePage() {
        for (const name of ["vpnPage", "locationPage", "processPage", "statisticsPage", "supportPage",
                            "settingsPage", "renewalPage"]) {
            if (item(name).visible)
                return name
        }
        return "none"
    }

    function test_stateWords_data() {
        return [
            { tag: "started", from: "stopped", word: "started", state: QarnTypes.Started, page: "processPage" },
            { tag: "prepare", from: "stopped", word: "prepare", state: QarnTypes.Prepare, page: "processPage", progress: 15 },
            { tag: "connected", from: "prepare", word: "connected", state: QarnTypes.Connected, page: "vpnPage" },
            { tag: "reconnecting", from: "connected", word: "reconnecting", state: QarnTypes.Reconnecting, page: "processPage", process: -1 },
            { tag: "disconnecting", from: "connected", word: "disconnecting", state: QarnTypes.Disconnecting, page: "processPage" },
            { tag: "stopped", from: "connected", word: "stopped", state: QarnTypes.Stopped, page: "locationPage" },
            { tag: "error shows the location page", from: "connected", word: "error", state: QarnTypes.Stopped, page: "locationPage" },
            { tag: "networkerror", from: "connected", word: "networkerror", state: QarnTypes.Connected, page: "vpnPage" },
            { tag: "networkrestored", from: "connected", word: "networkrestored", state: QarnTypes.Connected, page: "vpnPage" },
            { tag: "pingfail", from: "connected", word: "pingfail", state: QarnTypes.Connected, page: "vpnPage" },
            { tag: "pingfail while connecting", from: "prepare", word: "pingfail", state: QarnTypes.Prepare, page: "processPage" },
            { tag: "unknown word", from: "connected", word: "sleeping", state: QarnTypes.Connected, page: "vpnPage" }
        ]
    }

    function test_stateWords(data) {
        if (data.from !== "stopped")
            qarn.state = data.from
        qmlApp.clearCalls()
        qarn.state = data.word
        compare(main.vpnState, data.state)
        compare(visiblePage(), data.page)
        if (data.progress !== undefined)
            compare(item("processPage").progressValue, data.progress)
        if (data.process !== undefined)
            compare(item("processPage").connectionProcess, data.process)
        // Only a real Connected counts as a connect.
        compare(qmlApp.callsOf("onConnectedToVpn").length, data.word === "connected" ? 1 : 0)
    }

    function test_monitorWords_data() {
        return [
            { tag: "auth_error", word: "auth_error", title: "Connection failed",
              text: "Either your subscription to QARN has expired or our system believes you have 5 connected devices." },
            { tag: "fatal_error", word: "fatal_error", title: "Connection failed",
              text: "The connection to QARN failed. The directory with log files will be opened when you close this prompt. Please send them to our customer support." },
            { tag: "init_error", word: "init_error", title: "Connection failed",
              text: "The connection to QARN failed. The directory with log files will be opened when you close this prompt. Please send them to our customer support." },
            { tag: "buffer_error", word: "buffer_error", title: "Connection broken",
              text: "The connection to QARN has been interrupted." },
            { tag: "inet6_error", word: "inet6_error", title: "IPv6 error", second: "Read FAQ",
              text: "Failed to assign an IPv6 address to you. Enable IPv6 on your computer or disable the assignment on QARN's website." }
        ]
    }

    function test_monitorWords(data) {
        qmlApp.allowedDevices = 5
        qarn.monitorLogChanged(data.word)
        verify(item("textErrorTitle").visible)
        compare(item("textErrorTitle").text, data.title)
        compare(item("textErrorText").text, data.text)
        compare(item("btnReadFaq").visible, data.second !== undefined)
        if (data.second)
            compare(item("btnReadFaq").text, data.second)
    }

    function test_progressWords() {
        qarn.state = "prepare"
        for (const [word, value] of [["management_auth", 30], ["management_get_config", 60], ["management_assign_ip", 99]]) {
            qarn.monitorLogChanged(word)
            compare(item("processPage").progressValue, value, word)
        }
        qarn.monitorLogChanged("nonsense")
        compare(item("processPage").progressValue, 99)
        verify(!item("textErrorTitle").visible)
    }

    function test_authErrorRemovesKillSwitchBeforeDisconnect() {
        qarn.monitorLogChanged("auth_error")
        mouseClick(item("btnErrorOk"))
        verify(!item("textErrorTitle").visible)
        compare(connectionCalls().slice(0, 2), ["removeKillSwitch()", "disconnectFromVpn(false)"])
        compare(qmlApp.callsOf("removeKillSwitch").length, 1)
        // The next error without the mark leaves the kill switch alone.
        qmlApp.clearCalls()
        qarn.monitorLogChanged("buffer_error")
        mouseClick(item("btnErrorOk"))
        compare(qmlApp.callsOf("removeKillSwitch").length, 0)
        verify(qmlApp.callsOf("disconnectFromVpn").length > 0)
    }

    function test_fatalErrorOpensTheLogFolderOnce() {
        qarn.monitorLogChanged("fatal_error")
        compare(application.calls.length, 0)
        mouseClick(item("btnErrorOk"))
        compare(application.calls.map(c => c.name), ["openLogsFolder"])
        main.connectToVpn(true)
        compare(application.calls.length, 1)
    }

    function test_readFaqOpensTheIpv6Help() {
        qarn.monitorLogChanged("inet6_error")
        mouseClick(item("btnReadFaq"))
        verify(!item("textErrorTitle").visible)
        compare(qmlApp.callsOf("openUrl").map(c => c.args[0]), ["https://example.invalid/disableIpv6"])
        compare(qmlApp.callsOf("localizedUrl").map(c => c.args[0]), ["disableIpv6"])
        // The FAQ button belongs to the IPv6 error only.
        qarn.monitorLogChanged("buffer_error")
        verify(!item("btnReadFaq").visible)
    }

    function test_connectDisconnectsFirst_data() {
        return [{ tag: "no error shown", error: "" }, { tag: "error shown", error: "buffer_error" }]
    }

    function test_connectDisconnectsFirst(data) {
        if (data.error)
            qarn.monitorLogChanged(data.error)
        main.connectToVpn(true)
        const calls = connectionCalls()
        compare(calls[calls.length - 1], "connectToVpn(true)")
        verify(calls.length >= 2)
        for (let i = 0; i < calls.length - 1; ++i)
            compare(calls[i], "disconnectFromVpn(false)")
        verify(!item("textErrorTitle").visible)
    }

    function test_reconnect() {
        connect()
        trayIcon.action("reconnect", "")
        compare(connectionCalls(), ["disconnectFromVpn(true)"])
        // A second request before Stopped sends nothing.
        main.reconnectButtonHandler()
        compare(connectionCalls(), ["disconnectFromVpn(true)"])
        qarn.state = "disconnecting"
        qarn.state = "stopped"
        compare(visiblePage(), "processPage")
        compare(item("processPage").connectionProcess, -1)
        compare(qmlApp.callsOf("connectToVpn").length, 0)
        wait(2500)
        compare(qmlApp.callsOf("connectToVpn").length, 0)
        tryVerify(() => qmlApp.callsOf("connectToVpn").length === 1, 1500)
        compare(connectionCalls().slice(-1), ["connectToVpn(false)"])
        // No voting popup after a reconnect.
        verify(!main.baseObjects[5].visible)
    }

    function test_wireGuardKeyChangeReconnects() {
        connect()
        qmlApp.wireGuardNeedReconnection()
        compare(connectionCalls(), ["disconnectFromVpn(true)"])
    }

    function test_killSwitchWords() {
        killSwitch.killswitchState("killswitchactive")
        verify(item("textKillswitchTitle").visible)
        compare(item("textKillswitchTitle").text, "Killswitch activated!")
        compare(item("textKillswitchText").text, "Your connection to QARN has been lost. Internet access has been disabled to prevent exposure.")
        compare(item("btnDisableKillswitch").text, "Disable killswitch")
        mouseClick(item("btnDisableKillswitch"))
        compare(qmlApp.callsOf("removeKillSwitch").length, 1)
        verify(!item("textKillswitchTitle").visible)

        // While an error is shown the kill switch opens no popup of its own.
        qarn.monitorLogChanged("auth_error")
        killSwitch.killswitchState("killswitchactive")
        verify(!item("textKillswitchTitle").visible)
        // "close_popup" closes the error without removing the kill switch, and disconnects.
        qmlApp.clearCalls()
        killSwitch.killswitchState("close_popup")
        verify(!item("textErrorTitle").visible)
        compare(qmlApp.callsOf("removeKillSwitch").length, 0)
        verify(connectionCalls().indexOf("disconnectFromVpn(false)") >= 0)
    }

    function test_closePopupWithoutErrorStillDisconnects() {
        killSwitch.killswitchState("killswitchactive")
        killSwitch.killswitchState("close_popup")
        verify(!item("textKillswitchTitle").visible)
        compare(connectionCalls(), ["disconnectFromVpn(false)"])
    }

    function test_connectedHidesTheKillSwitchPopup() {
        killSwitch.killswitchState("killswitchactive")
        connect()
        verify(!item("textKillswitchTitle").visible)
    }

    function test_trayActions_data() {
        return [
            { tag: "connect manually", action: "connect", data: "manually", calls: ["disconnectFromVpn(false)", "connectToVpn(true)"] },
            { tag: "connect manually, delayed", action: "connect", data: "manually", delayed: true, calls: [], waiting: true },
            { tag: "connect", action: "connect", data: "", calls: ["disconnectFromVpn(false)", "connectToVpn(false)"] },
            { tag: "connect, delayed", action: "connect", data: "auto", delayed: true, calls: ["disconnectFromVpn(false)", "connectToVpn(false)"] },
            { tag: "disconnect", action: "disconnect", data: "", calls: ["disconnectFromVpn(false)"] },
            { tag: "reconnect", action: "reconnect", data: "", calls: ["disconnectFromVpn(true)"] },
            { tag: "unknown", action: "explode", data: "", calls: [] }
        ]
    }

    function test_trayActions(data) {
        qmlApp.delayedConnection = data.delayed === true
        trayIcon.action(data.action, data.data)
        compare(connectionCalls(), data.calls)
        compare(item("locationPage").waitingConnection, data.waiting === true)
    }

    function test_votingGate_data() {
        return [
            { tag: "Disconnect button after a connection", connected: true, button: true, voting: true },
            { tag: "tray disconnect", connected: true, button: false, voting: false },
            { tag: "no connection in this run", connected: false, button: true, voting: false },
            { tag: "controller says no", connected: true, button: true, answer: false, voting: false }
        ]
    }

    function test_votingGate(data) {
        if (data.answer !== undefined)
            qmlApp.setAnswer("canShowConnectionFeedbackPopup", data.answer)
        if (data.connected)
            connect()
        if (data.button)
            item("vpnPage").disconnectFromVpnClicked()
        else
            trayIcon.action("disconnect", "")
        compare(connectionCalls(), ["disconnectFromVpn(false)"])
        qarn.state = "disconnecting"
        qarn.state = "stopped"
        compare(main.baseObjects[5].visible, data.voting)
        compare(qmlApp.callsOf("processRegularEvents").length, data.connected ? 1 : 0)
        compare(qmlApp.callsOf("startIddleTimer").length, 1)
    }

    function test_connectAfterDisconnectButtonForgetsIt() {
        connect()
        item("vpnPage").disconnectFromVpnClicked()
        verify(main.disconnectButtonClicked)
        item("locationPage").connectToVpnClicked()
        verify(!main.disconnectButtonClicked)
        compare(connectionCalls().slice(-1), ["connectToVpn(true)"])
    }

    function test_logoutWhileConnected() {
        connect()
        item("settingsPage").logout()
        compare(connectionCalls(), ["disconnectFromVpn(false)"])
        compare(qmlApp.callsOf("logout").length, 0)
        qarn.state = "stopped"
        compare(qmlApp.callsOf("logout").length, 1)
        verify(item("loginPage").visible)
        verify(!main.logoutAfterDisconnect)
        compare(item("tabWidget").selectedIndex, 0)
    }

    function test_logoutWhileStopped() {
        item("settingsPage").logout()
        compare(qmlApp.callsOf("logout").length, 1)
        compare(connectionCalls(), [])
        verify(item("loginPage").visible)
    }

    function test_tabBar() {
        const tabs = item("tabWidget")
        mouseClick(item("tabSupport"))
        compare(tabs.selectedIndex, 2)
        compare(visiblePage(), "supportPage")
        mouseClick(item("btnSettings"))
        compare(tabs.selectedIndex, 3)
        compare(visiblePage(), "settingsPage")
        verify(!tabs.expanded)
        const band = item("tabSupport").parent.parent
        tryCompare(band, "width", 0, 1000)
        tryCompare(band, "opacity", 0, 1000)
        // Nothing of a tab's label is left to see in the collapsed band, nor to the channel.
        for (const name of ["tabConnection", "tabStatistics", "tabSupport"])
            verify(!item(name).visible, name + " still visible")
        // Once grown, the settings sidebar reaches the window's bottom edge.
        const sidebar = item("settingsSidebar")
        tryVerify(() => sidebar.mapToItem(main, 0, sidebar.height).y === main.height, 1000,
                  "the sidebar ends at " + sidebar.mapToItem(main, 0, sidebar.height).y)
        mouseClick(item("btnSettings"))
        compare(tabs.selectedIndex, 2)
        verify(tabs.expanded)
        tryCompare(band, "width", main.width - 50, 1000)
        // The selected tab's label is bold, the others are not.
        verify(item("tabSupport").children[0].font.bold)
        verify(!item("tabConnection").children[0].font.bold)
        // Statistics while connecting: that page first, the connecting page below it.
        mouseClick(item("tabStatistics"))
        qarn.state = "prepare"
        verify(item("statisticsPage").visible)
        verify(item("processPage").visible)
        wait(20)
        verify(item("processPage").y > item("statisticsPage").y)
    }

    function test_banners_data() {
        return [
            { tag: "none", maintenance: false, daemonDown: false, offset: 0 },
            { tag: "maintenance", maintenance: true, daemonDown: false, offset: 30 },
            { tag: "daemon", maintenance: false, daemonDown: true, offset: 30 },
            { tag: "both", maintenance: true, daemonDown: true, offset: 60 }
        ]
    }

    function test_banners(data) {
        qmlApp.maintenanceMode = data.maintenance
        qmlApp.daemonStateChanged(!data.daemonDown)
        wait(50)
        compare(item("textDaemonBanner").visible, data.daemonDown)
        compare(item("textMaintenanceBanner").visible, data.maintenance)
        for (const tab of [0, 1, 2, 3]) {
            item("tabWidget").selectedIndex = tab
            wait(20)
            const page = item(visiblePage())
            const top = page.mapToItem(main, 0, 0).y
            compare(top, UI.headerHeight + data.offset + (tab === 0 ? 80 : 0), visiblePage())
            compare(top + page.height, main.height, "the page fills the window")
            if (tab === 3) {
                const sidebar = item("settingsSidebar")
                tryVerify(() => sidebar.mapToItem(main, 0, sidebar.height).y === main.height, 1000,
                          "the sidebar ends at " + sidebar.mapToItem(main, 0, sidebar.height).y)
            }
        }
        if (data.daemonDown) {
            qmlApp.daemonStateChanged(true)
            verify(!item("textDaemonBanner").visible)
        }
    }

    function test_connectedPopup() {
        clientSettings.verboseConnectionMessage = true
        connect()
        verify(item("textConnectedTitle").visible)
        compare(item("textConnectedTitle").text, "Success!")
        compare(item("textConnectedMessage").text, "You have been connected.")
        tryCompare(item("textConnectedTitle"), "visible", false, 4000)
    }

    function test_exitPopup_data() {
        return [{ tag: "Ok", button: "btnExitOk", answers: [true] },
                { tag: "Cancel", button: "btnExitCancel", answers: [false] },
                { tag: "Escape", key: Qt.Key_Escape, answers: [] },
                { tag: "Return on the focused Ok", key: Qt.Key_Return, answers: [true] },
                { tag: "Tab, Return", tab: true, key: Qt.Key_Return, answers: [false] }]
    }

    function test_exitPopup(data) {
        qmlApp.showExitDialog()
        verify(item("textExit").visible)
        compare(item("textExit").text, "Do you really want to exit QARN?")
        if (data.button)
            mouseClick(item(data.button))
        if (data.tab)
            keyClick(Qt.Key_Tab)
        if (data.key)
            keyClick(data.key)
        tryCompare(item("textExit"), "visible", false)
        compare(qmlApp.callsOf("exitDialogResult").map(c => c.args[0]), data.answers)
    }

    function test_updatePopup() {
        clientSettings.enableBetaUpdates = true
        qmlApp.showUpdateDialog("2.1.0")
        compare(item("textUpdate").text, "Do you want to update to BETA version 2.1.0 ?")
        keyClick(Qt.Key_Escape)
        verify(item("textUpdate").visible)
        mouseClick(item("btnUpdateCancel"))
        verify(!item("textUpdate").visible)
        clientSettings.enableBetaUpdates = false
        qmlApp.showUpdateDialog("2.2.0")
        compare(item("textUpdate").text, "Do you want to update to  version 2.2.0 ?")
        mouseClick(item("btnUpdateOk"))
        compare(qmlApp.callsOf("updateDialogResult").map(c => c.args[0]), [false, true])
    }

    function test_vpnInfoPopup() {
        clientSettings.wireguardUse = false
        qmlApp.showVPNInfo("OpenVPN needs no keys")
        verify(!item("textVpnInfo").visible)

        clientSettings.wireguardUse = true
        qmlApp.showVPNInfo("Your key is <b>gone</b>")
        verify(item("textVpnInfo").visible)
        compare(item("textVpnInfo").text, "Your key is <b>gone</b>")
        compare(item("btnUseOpenVpn").text, "Use OpenVPN temporarily")
        compare(item("btnVpnInfoRetry").text, "Retry")
        compare(item("textVpnInfoTitle").text, "VPN Info")
        mouseClick(item("btnUseOpenVpn"))
        verify(!item("textVpnInfo").visible)
        verify(clientSettings.tmpOpenVPNUse)
        // Quiet for 60 s after choosing OpenVPN ...
        qmlApp.showVPNInfo("again")
        verify(!item("textVpnInfo").visible)
        // ... unless the user asks for keys again.
        item("locationPage").waitWgKeys()
        clientSettings.wireguardUse = true
        qmlApp.showVPNInfo("again")
        verify(item("textVpnInfo").visible)
        mouseClick(item("btnVpnInfoRetry"))
        verify(!item("textVpnInfo").visible)
        compare(qmlApp.callsOf("vpnInfoRetry").length, 1)
    }

    function test_vpnInfoQuietEnds() {
        const popup = Array.from(main.resources).filter(o => o.ignoreEventsTime !== undefined)[0]
        verify(popup !== undefined)
        popup.ignoreEvents = true
        popup.ignoreEventsTime = new Date(Date.now() - 1000)
        qmlApp.showVPNInfo("later")
        verify(item("textVpnInfo").visible)
        verify(!popup.ignoreEvents)
    }

    function test_subscriptionPopup_data() {
        return [
            { tag: "3 days, not recurring", days: 3, mins: 0, recurring: false, popup: true, page: "locationPage" },
            { tag: "3 days, recurring", days: 3, mins: 0, recurring: true, popup: false, page: "locationPage" },
            { tag: "8 days", days: 8, mins: 0, recurring: false, popup: false, page: "locationPage" },
            { tag: "0 days, 11 minutes", days: 0, mins: 11, recurring: false, popup: true, page: "locationPage" },
            { tag: "expired", days: 0, mins: 10, recurring: false, popup: false, page: "renewalPage" }
        ]
    }

    function test_subscriptionPopup(data) {
        qmlApp.subscriptionDaysLeft(data.days, data.mins, data.recurring)
        compare(item("textSubscriptionTitle").visible, data.popup)
        if (data.popup)
            compare(item("textSubscriptionText").text, "Your subscription expires in " + data.days + " days. We strongly suggest to renew your subscription now in order to continue being protected behind QARN.")
        compare(visiblePage(), data.page)
        if (data.page === "renewalPage") {
            item("renewalPage").buttonClicked()
            compare(qmlApp.callsOf("checkSubscription").length, 1)
        }
    }

    function test_supportMessagePopup_data() {
        return [{ tag: "sent", success: true, title: "Thank you for your message!", button: "Awesome!" },
                { tag: "failed", success: false, title: "Message wasn't sent", button: "OK" }]
    }

    function test_supportMessagePopup(data) {
        qmlApp.supportMessageSent(data.success, 0)
        verify(item("textSupportMessageTitle").visible)
        compare(item("textSupportMessageTitle").text, data.title)
        compare(item("btnSupportMessageOk").text, data.button)
        mouseClick(item("btnSupportMessageOk"))
        verify(!item("textSupportMessageTitle").visible)
    }

    function test_connectingPageSignals() {
        qarn.state = "prepare"
        const page = item("processPage")
        page.supportFeedback()
        compare(callNames(), ["removeKillSwitch", "supportFeedback", "forceDisconnectIfDaemonIsStopped"])
        compare(qmlApp.callsOf("supportFeedback")[0].args, ["", "Connection attempt aborted", true])
        qmlApp.clearCalls()
        page.goBack()
        compare(callNames(), ["forceDisconnectIfDaemonIsStopped", "removeKillSwitch"])
        qmlApp.clearCalls()
        page.abortConnection()
        compare(connectionCalls(), ["disconnectFromVpn(true)"])
        qmlApp.clearCalls()
        page.cancelConnection()
        compare(connectionCalls(), ["disconnectFromVpn(false)"])
    }

    // The keychain's credentials sign in with no click, once; none leaves the form to the user.
    function test_storedSignIn() {
        item("loginPage").visible = true
        qmlApp.clearCalls()
        qmlApp.credentialsDataReaded("", "")
        compare(qmlApp.callsOf("login").length, 0)
        qmlApp.setAnswer("userName", "alice")
        qmlApp.setAnswer("password", "pw")
        qmlApp.credentialsDataReaded("alice", "pw")
        compare(qmlApp.callsOf("login").map(c => c.args), [["alice", "pw"]])
        qmlApp.setAnswer("userName", "")
        qmlApp.setAnswer("password", "")
    }

    // A description too long for three lines at 16 px (a German one, say) is drawn smaller, not cut.
    function test_longDescriptionIsNotCut() {
        qarn.monitorLogChanged("buffer_error")
        const text = item("textErrorText")
        compare(text.font.pixelSize, 16)
        verify(!text.truncated)
        text.text = "Die Verbindung zu QARN ist fehlgeschlagen. Der Ordner mit den Protokolldateien wird geöffnet, "
            + "wenn Sie diesen Hinweis schließen. Bitte senden Sie sie an unseren Kundensupport."
        compare(text.font.pixelSize, 13)
        verify(!text.truncated)
        verify(text.lineCount <= 3)
    }

    function test_baseObjects() {
        compare(main.baseObjects.length, 11)
        compare(main.baseObjects[0], main)
        for (let i = 1; i < main.baseObjects.length; ++i)
            verify(main.baseObjects[i] !== null && main.baseObjects[i] !== undefined, "root " + i)
        compare(item("textErrorTitle").parent.parent, main.baseObjects[1])
    }

    // Offscreen grabs of the view with both banners and of each popup, light and dark, next to the
    // build's other test artefacts (the runner lives in <build>/tests/qml).
    function grab(target, name) {
        const program = Qt.application.arguments[0]
        const folder = program.substring(0, program.lastIndexOf("tests/qml/")) + "test-artifacts/mainview/"
        let done = false
        wait(50)
        verify(target.grabToImage(function (result) {
            verify(result.saveToFile(folder + name + ".png"), folder + name)
            done = true
        }))
        tryVerify(() => done, 3000, "grab " + name)
    }

    function test_grabs_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }

    function test_grabs(data) {
        clientSettings.themeDark = data.dark
        UI.setDarkMode(data.dark)
        const window = main.Window.window.contentItem
        qmlApp.maintenanceMode = true
        qmlApp.daemonStateChanged(false)
        grab(window, "banners-" + data.tag)
        qmlApp.maintenanceMode = false
        qmlApp.daemonStateChanged(true)

        const popups = [
            ["error-auth", () => qarn.monitorLogChanged("auth_error"), "textErrorTitle"],
            ["error-ipv6", () => qarn.monitorLogChanged("inet6_error"), "textErrorTitle"],
            ["error-fatal", () => qarn.monitorLogChanged("fatal_error"), "textErrorTitle"],
            ["killswitch", () => killSwitch.killswitchState("killswitchactive"), "textKillswitchTitle"],
            ["subscription", () => qmlApp.subscriptionDaysLeft(3, 0, false), "textSubscriptionTitle"],
            ["connected", () => { clientSettings.verboseConnectionMessage = true; connect() }, "textConnectedTitle"],
            ["exit", () => qmlApp.showExitDialog(), "textExit"],
            ["update", () => qmlApp.showUpdateDialog("2.1.0"), "textUpdate"],
            ["support-sent", () => qmlApp.supportMessageSent(true, 0), "textSupportMessageTitle"],
            ["support-failed", () => qmlApp.supportMessageSent(false, 0), "textSupportMessageTitle"],
            ["vpninfo", () => qmlApp.showVPNInfo("Your WireGuard key was not accepted. <a href='https://example.invalid/'>Learn more</a>"), "textVpnInfo"]
        ]
        for (const [name, show, probe] of popups) {
            show()
            verify(item(probe).visible, name)
            grab(window, "popup-" + name + "-" + data.tag)
            // Every popup stays inside the 500-px window.
            const box = item(probe).parent.mapToItem(window, 0, 0)
            verify(box.x >= 0 && box.x + item(probe).parent.width <= window.width, name)
            keyClick(Qt.Key_Escape)
            const popupItem = item(probe).parent.parent
            if (popupItem.visible) {
                // The update popup keeps Escape out; answer it.
                mouseClick(item("btnUpdateCancel"))
            }
            tryVerify(() => !item(probe).visible, 2000, name + " closes")
            qarn.state = "stopped"
        }
        UI.setDarkMode(false)
        clientSettings.themeDark = false
    }
}

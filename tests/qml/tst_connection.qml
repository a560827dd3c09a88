import QtQuick
import QtTest
import QARN 1.0
import "qrc:/qml/"

// The Connection tab's documents on the real catalogue models, filled from a small catalogue:
// Germany has one server, Sweden two in one city, the USA two in two cities.
Item {
    id: root
    width: 500
    height: 700

    // The root document's click signal, which closes every list of the page.
    Item {
        id: mainWindow
        signal globalMouseAreaClicked()
    }

    function server(name, ip) {
        return { online: true, ip: ip, ptr: name, name: name, load: 10, public_key: "pk", public_key_ipv4: "pk",
                 wireguard_ports: [51820], multihop_openvpn_port: 1301, multihop_wireguard_port: 1401 }
    }
    function centre(ping, slug, city, code, countryName, servers) {
        return { ping_address: ping, slug: slug, city: city, country: code, country_name: countryName,
                 pools: [slug + ".qarn.test"], servers: servers }
    }
    function catalogue(withGermany) {
        var centres = [
            centre("127.0.10.1", "se-sto", "Stockholm", "SE", "Sweden",
                   [server("VPN01 - Stockholm", "127.0.10.1"), server("VPN02 - Stockholm", "127.0.10.2")]),
            centre("127.0.11.1", "us-nyc", "New York", "US", "USA", [server("VPN01 - New York", "127.0.11.1")]),
            centre("127.0.12.1", "us-mia", "Miami", "US", "USA", [server("VPN01 - Miami", "127.0.12.1")])
        ]
        if (withGermany)
            centres.push(centre("127.0.13.1", "de-fra", "Frankfurt", "DE", "Germany",
                                [server("VPN01 - Frankfurt", "127.0.13.1")]))
        return JSON.stringify({ success: true, datacenters: centres })
    }

    function locationRow(key) { return dataCenterListModel.indexFromUserData(key) }
    function serverRow(name) { return serverListModel.indexFromFeaturedText(name) }

    Component { id: locationPage; LocationSelectionPage { width: 500; height: 600 } }
    Component { id: processPage; ProcessPage { width: 500; height: 600 } }
    Component { id: vpnPage; VpnPage { width: 500; height: 600 } }
    Component { id: featureWidget; FeatureWidget { width: 500 } }
    Component { id: spy; SignalSpy {} }

    // A tab's page area as the window shows it: the status strip over a page, or a page alone.
    Component {
        id: screen
        Rectangle {
            property alias strip: strip
            property alias loader: loader
            property bool withStrip: true
            width: 500
            height: 590
            color: UI.backgroundColor
            FeatureWidget { id: strip; visible: parent.withStrip; width: 500; y: 20 }
            Loader {
                id: loader
                y: parent.withStrip ? 80 : 0
                width: 500
                height: parent.height - y
            }
        }
    }

    Connections {
        id: jumpToFirstRow
        property var box: null
        property bool jumped: false
        target: box ? dataCenterListModel : null
        function onRowsInserted() {
            jumpToFirstRow.box.currentIndex = 0
            jumpToFirstRow.jumped = true
        }
    }

    TestCase {
        id: testCase
        name: "Connection"
        when: windowShown

        function initTestCase() {
            verify(catalogueFixture.loadCatalogue(root.catalogue(true)))
            catalogueFixture.loadAddons(true, true)
            qmlApp.userAddonsChanged(true)
        }

        function init() {
            // The full catalogue and the plain connection type, whatever the last test left.
            catalogueFixture.loadCatalogue(root.catalogue(true))
            catalogueFixture.loadAddons(true, true)
            clientSettings.addon = 0
            dataCenterListModel.changeConnectionType(0)
            serverListModel.changeConnectionType(0)
            clientSettings.location = ""
            clientSettings.serverName = ""
            clientSettings.multihopEntryLocation = ""
            clientSettings.exitServerName = ""
            clientSettings.wireguardUse = true
            clientSettings.killSwitch = 1
            catalogueFixture.setWireguardPublicKey("pubkey")
            qmlApp.delayedConnection = false
            qarn.state = "stopped"
            qmlApp.connectionPossible = true
            qmlApp.maintenanceMode = false
            qmlApp.minimized = false
            qarn.state = "stopped"
            qmlApp.clearCalls()
        }

        function makeLocationPage() {
            var page = createTemporaryObject(locationPage, root)
            verify(page)
            page.haveAddons = true
            page._updateAddonsVisible()
            // Ticks come from the test, not the clock.
            page.ticker.interval = 3600000
            return page
        }

        function makeSpy(target, signalName) {
            return createTemporaryObject(spy, testCase, { target: target, signalName: signalName })
        }

        function tick(page, times) {
            for (var i = 0; i < times; ++i)
                page.ticker.triggered()
        }

        // --- Connect button -------------------------------------------------------------------

        function test_connectWait_data() {
            return [
                { tag: "WireGuard key arrives at tick 5", wireguard: true, key: "", keyAtTick: 5, lastTick: 5,
                  connectsBefore: 0, connectsAfter: 1 },
                { tag: "WireGuard without a key gives up on tick 22", wireguard: true, key: "", keyAtTick: -1,
                  lastTick: 22, connectsBefore: 0, connectsAfter: 0 },
                { tag: "OpenVPN connects and gives the button back after 16 ticks", wireguard: false, key: "",
                  keyAtTick: -1, lastTick: 16, connectsBefore: 1, connectsAfter: 1 },
                { tag: "WireGuard with a key connects at once", wireguard: true, key: "pubkey", keyAtTick: -1,
                  lastTick: 16, connectsBefore: 1, connectsAfter: 1 }
            ]
        }

        function test_connectWait(data) {
            clientSettings.wireguardUse = data.wireguard
            catalogueFixture.setWireguardPublicKey(data.key)
            var page = makeLocationPage()
            var connects = makeSpy(page, "connectToVpnClicked")
            var keyWaits = makeSpy(page, "waitWgKeys")
            var button = findChild(page, "btnConnect")
            verify(button.enabled)

            mouseClick(button)
            compare(keyWaits.count, data.wireguard && data.key === "" ? 1 : 0)
            for (var t = 1; t < data.lastTick; ++t) {
                tick(page, 1)
                verify(page.waitingConnection, "busy after tick " + t)
                verify(!button.enabled)
            }
            if (data.keyAtTick === data.lastTick)
                catalogueFixture.setWireguardPublicKey("arrived")
            compare(connects.count, data.connectsBefore)
            tick(page, 1)
            verify(!page.waitingConnection)
            verify(!page.ticker.running)
            verify(button.enabled)
            compare(connects.count, data.connectsAfter)
        }

        function test_connectWaitEndsWhenPageHides() {
            var page = makeLocationPage()
            var connects = makeSpy(page, "connectToVpnClicked")
            page.connectClicked()
            compare(connects.count, 1)
            tick(page, 3)
            verify(page.waitingConnection)
            page.visible = false
            tick(page, 1)
            verify(!page.waitingConnection)
            verify(!page.ticker.running)
        }

        function test_delayedConnection() {
            var page = makeLocationPage()
            var connects = makeSpy(page, "connectToVpnClicked")
            qmlApp.delayedConnection = true
            page.connectClicked()
            verify(page.waitingConnection)
            verify(!page.ticker.running)
            compare(connects.count, 0)

            qmlApp.delayedConnection = false
            qmlApp.delayedConnectionChanged(false)
            compare(connects.count, 1)
            verify(!page.waitingConnection)
            qmlApp.delayedConnectionChanged(false)
            compare(connects.count, 1)

            // Later ping rounds say the same; during an ordinary wait they connect nothing more.
            page.connectClicked()
            compare(connects.count, 2)
            qmlApp.delayedConnectionChanged(false)
            compare(connects.count, 2)
            verify(page.waitingConnection)
        }

        function test_secondPressReplacesTheWait() {
            catalogueFixture.setWireguardPublicKey("")
            var page = makeLocationPage()
            var connects = makeSpy(page, "connectToVpnClicked")
            page.connectClicked()
            tick(page, 3)
            compare(page.delayCounter, 3)

            // The second press (tray or automation) under OpenVPN: a connect and the 16-tick rule.
            clientSettings.wireguardUse = false
            page.connectClicked()
            compare(connects.count, 1)
            compare(page.delayCounter, 0)
            catalogueFixture.setWireguardPublicKey("arrived")
            tick(page, 15)
            compare(connects.count, 1, "the key wait's rule would connect again")
            verify(page.waitingConnection)
            tick(page, 1)
            verify(!page.waitingConnection)
        }

        function test_connectButtonNeedsTheDaemon() {
            var page = makeLocationPage()
            var button = findChild(page, "btnConnect")
            qmlApp.connectionPossible = false
            verify(!button.visible)
            verify(!page.active)
            qmlApp.connectionPossible = true
            verify(button.visible)
            verify(page.active)
        }

        // --- Location and server choice -------------------------------------------------------

        function test_manualShowsTheServerList() {
            var page = makeLocationPage()
            var exit = page.exitSelector
            var manual = dataCenterListModel.rowCount() - 1
            exit.locationBox.currentIndex = manual
            verify(exit.manualEnabled)
            verify(findChild(page, "dropboxServer").visible)
            compare(clientSettings.location, "manual")
            exit.locationBox.currentIndex = 0
            verify(!exit.manualEnabled)
            compare(clientSettings.location, "auto")
        }

        function test_restoreAfterRebuild() {
            var page = makeLocationPage()
            var exit = page.exitSelector
            exit.locationBox.currentIndex = root.locationRow("se")
            compare(clientSettings.location, "se")

            // A rebuild empties the rows first, and a drop-down moves to row 0 when rows arrive
            // again: the choice must survive it.
            dataCenterListModel.changeConnectionType(0)
            compare(clientSettings.location, "se")
            compare(exit.locationBox.currentIndex, root.locationRow("se"))
            jumpToFirstRow.box = exit.locationBox
            dataCenterListModel.changeConnectionType(0)
            jumpToFirstRow.box = null
            verify(jumpToFirstRow.jumped)
            compare(clientSettings.location, "se")
            compare(exit.locationBox.currentIndex, root.locationRow("se"))

            // A catalogue without the country: back to the first row.
            clientSettings.location = "de"
            dataCenterListModel.changeConnectionType(0)
            compare(exit.locationBox.currentIndex, root.locationRow("de"))
            catalogueFixture.loadCatalogue(root.catalogue(false))
            compare(exit.locationBox.currentIndex, 0)
            compare(clientSettings.location, "auto")
        }

        function test_restoreServerAfterRebuild() {
            var page = makeLocationPage()
            var exit = page.exitSelector
            exit.locationBox.currentIndex = dataCenterListModel.rowCount() - 1
            exit.serverBox.currentIndex = root.serverRow("VPN02 - Stockholm")
            compare(clientSettings.serverName, "VPN02 - Stockholm")

            serverListModel.changeConnectionType(0)
            compare(clientSettings.serverName, "VPN02 - Stockholm")
            compare(exit.serverBox.currentIndex, root.serverRow("VPN02 - Stockholm"))

            // A data-centre row is a heading: choosing it keeps the server.
            var heading = root.serverRow("VPN02 - Stockholm") - 2
            verify(serverListModel.validateIndex(heading) !== heading)
            exit.serverBox.currentIndex = heading
            compare(exit.serverBox.currentIndex, root.serverRow("VPN02 - Stockholm"))
            compare(clientSettings.serverName, "VPN02 - Stockholm")
        }

        function test_clickClosesTheLists() {
            var page = makeLocationPage()
            var box = page.exitSelector.locationBox
            box.popup.open()
            tryVerify(function () { return box.popup.visible })
            mainWindow.globalMouseAreaClicked()
            tryVerify(function () { return !box.popup.visible })
        }

        // --- Add-ons --------------------------------------------------------------------------

        function test_addonsVisible_data() {
            return [
                { tag: "no add-ons", have: false, ipv4: true, multihop: true, wireguard: false, visible: false },
                { tag: "OpenVPN", have: true, ipv4: true, multihop: false, wireguard: false, visible: true },
                { tag: "WireGuard, only Public IPv4", have: true, ipv4: true, multihop: false, wireguard: true,
                  visible: false },
                { tag: "WireGuard, Public IPv4 and Multihop", have: true, ipv4: true, multihop: true,
                  wireguard: true, visible: true }
            ]
        }

        function test_addonsVisible(data) {
            clientSettings.wireguardUse = data.wireguard
            catalogueFixture.loadAddons(data.ipv4, data.multihop)
            var page = makeLocationPage()
            qmlApp.userAddonsChanged(data.have)
            compare(page.addonsVisible, data.visible)
            compare(findChild(page, "dropboxAddon").multihopException,
                    data.wireguard ? addonListModel.ipv4Index : -1)
        }

        function test_publicIpv4FallsBackUnderWireGuard() {
            clientSettings.wireguardUse = false
            var page = makeLocationPage()
            var addonBox = findChild(page, "dropboxAddon")
            addonBox.currentIndex = addonListModel.indexFromUserData(1)
            compare(clientSettings.addon, 1)
            clientSettings.wireguardUse = true
            compare(addonBox.currentIndex, 0)
            compare(clientSettings.addon, 0)

            // Stored as 1 and restored under WireGuard: row 0 too.
            clientSettings.addon = 1
            catalogueFixture.loadAddons(true, false)
            compare(addonBox.currentIndex, 0)
            compare(clientSettings.addon, 0)
        }

        function test_multihopAddon() {
            clientSettings.location = "se"
            var page = makeLocationPage()
            var addonBox = findChild(page, "dropboxAddon")
            verify(!page.entrySelector.visible)
            addonBox.currentIndex = addonListModel.indexFromUserData(2)
            compare(clientSettings.addon, 2)
            verify(page.multihopActivated)
            verify(page.entrySelector.visible)
            // The location models were rebuilt for the add-on; the exit choice stayed.
            compare(clientSettings.location, "se")
            compare(page.exitSelector.locationBox.currentIndex, root.locationRow("se"))
            addonBox.currentIndex = 0
            verify(!page.multihopActivated)
        }

        // --- Multihop cross-filtering ---------------------------------------------------------

        function multihopPage() {
            var page = makeLocationPage()
            findChild(page, "dropboxAddon").currentIndex = addonListModel.indexFromUserData(2)
            verify(page.multihopActivated)
            return page
        }

        function test_noFilterInTheFirstTwoSeconds() {
            var page = multihopPage()
            page.exitSelector.locationBox.currentIndex = root.locationRow("de")
            compare(page.entrySelector.locationBox.multihopException, -1)
            verify(!page.entrySelector.filterEnabled)
            tryVerify(function () { return !page.entrySelector.blockFilter }, 5000)
            verify(!page.exitSelector.blockFilter)
            // Lifting applies the choices already made.
            compare(page.entrySelector.locationBox.multihopException, root.locationRow("de"))
        }

        function test_oneServerCountryIsTakenOnce() {
            var page = multihopPage()
            tryVerify(function () { return !page.entrySelector.blockFilter }, 5000)
            var entry = page.entrySelector
            var exit = page.exitSelector

            entry.locationBox.currentIndex = root.locationRow("de")
            compare(clientSettings.multihopEntryLocation, "de")
            compare(exit.locationBox.multihopException, root.locationRow("de"))
            compare(exit.serverBox.multihopException, serverListModel.indexFromUserData("de") + 1)

            // The exit takes it all the same (automation, or a list made before the filter):
            // the entry gives it up.
            exit.locationBox.currentIndex = root.locationRow("de")
            compare(clientSettings.location, "de")
            compare(entry.locationBox.currentIndex, 0)
            compare(clientSettings.multihopEntryLocation, "auto")
            compare(entry.locationBox.multihopException, root.locationRow("de"))

            // A country with two servers hides nothing; "auto" and "manual" clear the filter.
            exit.locationBox.currentIndex = root.locationRow("se")
            verify(entry.filterEnabled)
            compare(entry.filterCountry, "se")
            compare(entry.locationBox.multihopException, -1)
            compare(entry.serverBox.multihopException, -1)
            exit.locationBox.currentIndex = 0
            verify(!entry.filterEnabled)
            compare(entry.filterCountry, "")
        }

        function test_manualEntryServerOfTheTakenCountry() {
            var page = multihopPage()
            tryVerify(function () { return !page.entrySelector.blockFilter }, 5000)
            var entry = page.entrySelector
            entry.locationBox.currentIndex = dataCenterListModel.rowCount() - 1
            entry.serverBox.currentIndex = root.serverRow("VPN01 - Frankfurt")
            compare(clientSettings.exitServerName, "VPN01 - Frankfurt")
            page.exitSelector.locationBox.currentIndex = root.locationRow("de")
            compare(entry.locationBox.currentIndex, 0)
            compare(clientSettings.multihopEntryLocation, "auto")
        }

        // --- Connecting page ------------------------------------------------------------------

        function test_stageLines_data() {
            return [
                { tag: "prepare", value: 15, text: "Connecting..." },
                { tag: "management_auth", value: 30, text: "Authorizing..." },
                { tag: "management_get_config", value: 60, text: "Getting configuration..." },
                { tag: "management_assign_ip", value: 99, text: "Assigning IP address..." }
            ]
        }

        function test_stageLines(data) {
            var page = createTemporaryObject(processPage, root)
            page.setConnectionState()
            compare(qmlApp.callsOf("startCounterTimer").length, 1)
            page.progressValue = data.value
            compare(page.stageText, data.text)
        }

        function test_disconnectAndReconnectLines() {
            var page = createTemporaryObject(processPage, root)
            page.setConnectionState()
            page.progressValue = 60
            page.setDisconnectionState()
            compare(page.stageText, "Disconnecting...")
            verify(!findChild(page, "btnCancelConnection").visible)
            verify(!findChild(page, "textConnectionCounter").visible)
            compare(qmlApp.callsOf("stopCounterTimer").length, 1)
            page.setReconnectionState()
            compare(page.stageText, "Reconnecting...")
            verify(findChild(page, "btnCancelConnection").visible)
        }

        function test_takingLongerAndAborted() {
            var page = createTemporaryObject(processPage, root)
            var aborts = makeSpy(page, "abortConnection")
            page.setConnectionState()
            verify(page.logoTurning)
            verify(!page.takingLongerVisible)
            qmlApp.counterTimerTakeLonger(false)
            verify(page.takingLongerVisible)
            verify(page.progressVisible)
            compare(aborts.count, 0)

            qmlApp.counterTimerTakeLonger(true)
            verify(page.abortedState)
            verify(!page.progressVisible)
            verify(findChild(page, "panelConnectionAborted").visible)
            compare(aborts.count, 1)
            verify(!page.logoTurning)

            // The stop that follows keeps the aborted view.
            page.setDisconnectionState()
            verify(page.abortedState)
            verify(!page.progressVisible)

            verify(findChild(page, "btnSendToQarn").visible)
            qmlApp.maintenanceMode = true
            verify(!findChild(page, "btnSendToQarn").visible)

            var back = makeSpy(page, "goBack")
            mouseClick(findChild(page, "btnGoBack"))
            compare(back.count, 1)
            verify(!page.abortedState)

            application.calls = []
            page.abortedState = true
            mouseClick(findChild(page, "btnShowLogs"))
            compare(application.calls.length, 1)
            compare(application.calls[0].name, "openLogsFolder")
        }

        // --- Connected page -------------------------------------------------------------------

        function test_chartMadeOnFirstShow() {
            var page = createTemporaryObject(vpnPage, root, { visible: false })
            verify(!page.chart)
            page.visible = true
            verify(page.chart)
            compare(page.chart.dataLength, 600)
            compare(page.chart.scaleRatio, 125000)
            compare(page.chart.chartOptions.chartId, "vpnconnection")
            compare(page.chart.chartOptions.scaleSteps, 5)
            compare(page.chart.chartData[0].label, "Download speed")
        }

        function test_chartLive_data() {
            return [
                { tag: "connected, tab 0", minimized: false, tab: 0, state: QarnTypes.Connected, live: true },
                { tag: "minimised", minimized: true, tab: 0, state: QarnTypes.Connected, live: false },
                { tag: "another tab", minimized: false, tab: 2, state: QarnTypes.Connected, live: false },
                { tag: "stopped", minimized: false, tab: 0, state: QarnTypes.Stopped, live: false }
            ]
        }

        function test_chartLive(data) {
            var page = createTemporaryObject(vpnPage, root)
            qmlApp.minimized = data.minimized
            page.selectedTab = data.tab
            page.vpnState = data.state
            compare(page.chartLive, data.live)
        }

        function test_chartRedrawnOnlyWhenLive() {
            var page = createTemporaryObject(vpnPage, root, { vpnState: QarnTypes.Connected })
            qmlApp.minimized = true
            statistic.currentSpeed(1000, 1000)
            wait(50)
            compare(page.chart.paintCount, 0)
            qmlApp.minimized = false
            statistic.currentSpeed(1000, 1000)
            tryVerify(function () { return page.chart.paintCount > 0 }, 5000)
        }

        function test_speedRow() {
            var page = createTemporaryObject(vpnPage, root)
            var down = findChild(page, "textSpeedDown")
            compare(down.text, statistic.toMbitPerSec(0))
            statistic.currentSpeed(250000, 125000)
            compare(down.text, statistic.toMbitPerSec(250000))
            compare(findChild(page, "textSpeedUp").text, statistic.toMbitPerSec(125000))
            compare(page.chart.inputData, statistic.latest10MinSpeed["input"])
            page.vpnState = QarnTypes.Connected
            compare(down.text, statistic.toMbitPerSec(0))
            compare(qmlApp.callsOf("startCounterTimer")[0].args[0], false)
            page.vpnState = QarnTypes.Stopped
            compare(qmlApp.callsOf("stopCounterTimer").length, 1)
        }

        function test_infoLines() {
            var page = createTemporaryObject(vpnPage, root)
            qmlApp.serverName = "VPN01 - Stockholm"
            qmlApp.protocolName = "WireGuard"
            qmlApp.addonName = "Multihop"
            qmlApp.entryServerName = "VPN01 - Frankfurt"
            qmlApp.counterTimer = "00:12:01"
            qmlApp.ipv4 = ""
            qmlApp.ipv6 = "2001:db8::1"
            compare(findChild(page, "textServerName").text, "VPN01 - Stockholm (WireGuard)")
            compare(findChild(page, "textAddonLine").text, "Multihop | 00:12:01")
            verify(!findChild(page, "textIpv4").visible)
            verify(findChild(page, "textIpv6").visible)

            page.multihopMode = true
            qmlApp.ipv4 = "198.51.100.7"
            compare(findChild(page, "textAddonLine").text, "Multihop via VPN01 - Frankfurt")
            compare(findChild(page, "textIpv4").text, "198.51.100.7  |  00:12:01")
            qmlApp.maintenanceMode = true
            verify(!findChild(page, "textIpv6").visible)

            var disconnects = makeSpy(page, "disconnectFromVpnClicked")
            var reconnects = makeSpy(page, "reconnectToVpnClicked")
            mouseClick(findChild(page, "btnDisconnect"))
            mouseClick(findChild(page, "btnReconnect"))
            compare(disconnects.count, 1)
            compare(reconnects.count, 1)
        }

        // --- Screens, light and dark, kept for review -----------------------------------------

        function grab(item, name) {
            var done = false
            item.grabToImage(function (result) {
                if (!result.saveToFile("../../test-artifacts/connection/" + name + ".png"))
                    console.warn("screenshot not saved: " + name)
                done = true
            })
            tryVerify(function () { return done }, 5000)
        }

        function test_screens_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }

        function test_screens(data) {
            clientSettings.themeDark = data.dark
            qmlApp.serverName = "VPN01 - Stockholm"
            qmlApp.protocolName = "WireGuard"
            qmlApp.addonName = "Multihop"
            qmlApp.entryServerName = "VPN01 - Frankfurt"
            qmlApp.counterTimer = "00:01:07"
            qmlApp.ipv4 = "198.51.100.7"
            qmlApp.ipv6 = "2001:db8:85a3::8a2e:370:7334"

            var s = createTemporaryObject(screen, root)
            s.loader.sourceComponent = locationPage
            qmlApp.userAddonsChanged(true)
            s.loader.item.haveAddons = true
            s.loader.item._updateAddonsVisible()
            grab(s, "location-" + data.tag)
            findChild(s, "dropboxAddon").currentIndex = addonListModel.indexFromUserData(2)
            findChild(s, "dropboxEntryLocation").currentIndex = dataCenterListModel.rowCount() - 1
            findChild(s, "dropboxEntryServer").currentIndex = root.serverRow("VPN01 - Frankfurt")
            s.loader.item.waitingConnection = true
            grab(s, "location-multihop-waiting-" + data.tag)

            s.strip.vpnState = QarnTypes.Connected
            qarn.state = "connected"
            s.strip.dnsFeature.dnsState.setState(4)
            s.loader.sourceComponent = vpnPage
            s.loader.item.vpnState = QarnTypes.Connected
            s.loader.item.multihopMode = true
            statistic.currentSpeed(1250000, 250000)
            tryVerify(function () { return s.loader.item.chart.paintCount > 0 }, 5000)
            grab(s, "connected-multihop-" + data.tag)

            s.withStrip = false
            s.loader.sourceComponent = processPage
            s.loader.item.setConnectionState()
            s.loader.item.progressValue = 60
            grab(s, "connecting-" + data.tag)
            qmlApp.counterTimerTakeLonger(false)
            grab(s, "connecting-longer-" + data.tag)
            qmlApp.counterTimerTakeLonger(true)
            grab(s, "aborted-" + data.tag)
            clientSettings.themeDark = false
        }

        // --- Status strip ---------------------------------------------------------------------

        function test_killSwitchIndicator_data() {
            return [
                { tag: "persistent, deactivated", mode: 2, word: "ks_deactivate_ok", text: "Enabled" },
                { tag: "persistent, activation failed", mode: 2, word: "ks_activate_fail", text: "Enabled" },
                { tag: "persistent, deactivation failed", mode: 2, word: "ks_deactivate_fail", text: "Enabled" },
                { tag: "persistent, unknown word", mode: 2, word: "bogus", text: "Enabled" },
                { tag: "on connection, deactivated", mode: 1, word: "ks_deactivate_ok", text: "Disconnected" },
                { tag: "on connection, activated", mode: 1, word: "ks_activate_ok", text: "Enabled" },
                { tag: "on connection, failed", mode: 1, word: "ks_activate_fail", text: "Failed" },
                { tag: "on connection, fired", mode: 1, word: "killswitchactive", text: "Enabled" },
                { tag: "disabled, deactivated", mode: 0, word: "ks_deactivate_ok", text: "Disabled" }
            ]
        }

        function test_killSwitchIndicator(data) {
            clientSettings.killSwitch = data.mode
            var widget = createTemporaryObject(featureWidget, root, { vpnState: QarnTypes.Connected })
            compare(findChild(widget, "textKillswitchStatus").text, data.mode === 2 ? "Enabled" : "Disabled")
            killSwitch.killswitchState(data.word)
            compare(findChild(widget, "textKillswitchStatus").text, data.text)
        }

        function test_killSwitchSettingWhileStopped() {
            var widget = createTemporaryObject(featureWidget, root, { vpnState: QarnTypes.Stopped })
            clientSettings.killSwitch = 2
            compare(findChild(widget, "textKillswitchStatus").text, "Enabled")
            // While connected the lines' words decide, not the setting.
            widget.vpnState = QarnTypes.Connected
            clientSettings.killSwitch = 0
            compare(findChild(widget, "textKillswitchStatus").text, "Enabled")
            var fresh = createTemporaryObject(featureWidget, root, { vpnState: QarnTypes.Connected })
            compare(findChild(fresh, "textKillswitchStatus").text, "Disabled")
            clientSettings.killSwitch = 1
            compare(findChild(fresh, "textKillswitchStatus").text, "Disabled")
        }

        function test_vpnAndExtension() {
            var widget = createTemporaryObject(featureWidget, root, { vpnState: QarnTypes.Stopped })
            compare(findChild(widget, "textVpnStatus").text, "Disconnected")
            widget.vpnState = QarnTypes.Connected
            compare(findChild(widget, "textVpnStatus").text, "Connected")
            qmlApp.browserExtensionInstalled = false
            compare(findChild(widget, "textExtensionStatus").text, "Not installed")
            qmlApp.browserExtensionInstalled = true
            compare(findChild(widget, "textExtensionStatus").text, "Installed")
        }

        function test_dnsIndicator_data() {
            return [
                { tag: "disconnected", state: 0, text: "Disconnected", busy: false, link: false, colour: "#859cb3" },
                { tag: "testing", state: 2, text: "Testing", busy: true, link: false, colour: "#b9de64" },
                { tag: "enabled", state: 3, text: "Enabled", busy: false, link: false, colour: "#b9de64" },
                { tag: "unprotected", state: 4, text: "Unprotected!", busy: false, link: true, colour: "#f4c92d" }
            ]
        }

        function test_dnsIndicator(data) {
            var widget = createTemporaryObject(featureWidget, root)
            var dns = widget.dnsFeature
            var status = findChild(widget, "textDnsStatus")
            // The DNS state reads 0 whatever arrives while the engine is stopped.
            qarn.state = "connected"
            dns.dnsState.setState(data.state)
            compare(status.text, data.text)
            compare(dns.checkingState, data.busy)
            compare(dns.linkEnabled, data.link)
            verify(Qt.colorEqual(dns.dotColor, data.colour))

            mouseClick(status)
            var opened = qmlApp.callsOf("openUrl")
            compare(opened.length, data.link ? 1 : 0)
            if (data.link)
                compare(opened[0].args[0], qmlApp.localizedUrl("dnsLeakTest"))

            qmlApp.maintenanceMode = true
            verify(Qt.colorEqual(dns.dotColor, "#859cb3"))
        }
    }
}
